"""What the module's tests share: the raw files they read, made by the project's fixture
generator, and the tesmor program whose files the module must equal byte for byte."""

import os
import shutil
import subprocess
from pathlib import Path

import pytest

# The formats of the module and the options that make the program write them.
FORMAT_OPTIONS = {
    "pgm8": ([], ".pgm"),
    "pgm16": (["-4"], ".pgm"),
    "psd": (["-3"], ".psd"),
    "tiff8": (["-T"], ".tif"),
    "tiff16": (["-4", "-T"], ".tif"),
}


def _required(variable):
    value = os.environ.get(variable)
    if not value:
        pytest.fail(f"{variable} is not set: run these tests through ctest, which sets it")
    return value


@pytest.fixture(scope="session")
def raw_files(tmp_path_factory):
    folder = tmp_path_factory.mktemp("raw")
    subprocess.run([_required("TESMOR_MAKE_PYTHON_FILES"), str(folder)], check=True)
    return folder


@pytest.fixture(scope="session")
def camera_files(raw_files):
    return sorted(p for p in raw_files.glob("*-[im][im].raf"))


class Program:
    """The tesmor program, run on a copy of an input in a folder of its own."""

    def __init__(self, path, work):
        self.path = path
        self.work = work
        self.runs = 0

    def output(self, raw, format="pgm8", brightness=None):
        options, extension = FORMAT_OPTIONS[format]
        if brightness is not None:
            options = options + ["-b", str(brightness)]
        self.runs += 1
        folder = self.work / f"run-{self.runs}"
        folder.mkdir()
        copy = folder / Path(raw).name
        shutil.copyfile(raw, copy)
        done = subprocess.run([self.path, *options, str(copy)], capture_output=True)
        assert done.returncode == 0, done.stderr
        return (folder / (copy.stem + extension)).read_bytes()

    def version(self):
        done = subprocess.run([self.path, "--version"], capture_output=True, text=True, check=True)
        return done.stdout.split()[-1]


@pytest.fixture(scope="session")
def program(tmp_path_factory):
    return Program(_required("TESMOR_PROGRAM"), tmp_path_factory.mktemp("program"))


def pgm16_samples(pgm):
    """The samples of a 16-bit PGM as a (height, width) array."""
    import numpy as np

    magic, size, maximum, data = pgm.split(b"\n", 3)
    assert magic == b"P5" and maximum == b"65535"
    width, height = map(int, size.split())
    return np.frombuffer(data, dtype=">u2").reshape(height, width).astype(np.uint16)
