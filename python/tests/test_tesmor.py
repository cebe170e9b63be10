import concurrent.futures
import errno
import io
import mmap
import os
import pathlib
import pickle

import numpy as np
import pytest

import tesmor
from conftest import FORMAT_OPTIONS, pgm16_samples


def camera_id(path):
    return path.name


class TestEveryCameraReadsAsTheProgramConverts:
    def test_green_is_the_16_bit_pgm_and_the_camera_is_named(self, camera_files, program):
        assert len(camera_files) == 16  # eight cameras, two byte orders
        for path in camera_files:
            image = tesmor.read(path)
            expected = pgm16_samples(program.output(path, "pgm16"))
            assert image.green.dtype == np.uint16 and image.green.flags.c_contiguous
            assert image.green.shape == expected.shape == (image.height, image.width)
            np.testing.assert_array_equal(image.green, expected, err_msg=path.name)
            model = path.name[:-7].replace("_", " ")
            assert (image.make, image.model) == ("FUJIFILM", model)
            assert (image.make_bytes, image.model_bytes) == (b"FUJIFILM", model.encode())
            assert not image.short_file
            assert repr(image) == f"<tesmor.Image FUJIFILM {model} {image.width}x{image.height}>"
            camera = tesmor.identify(path)
            assert (camera.make, camera.model, camera.width, camera.height) == (
                "FUJIFILM", model, image.width, image.height)

    def test_encode_gives_the_programs_file_in_every_format(self, camera_files, program):
        for path in camera_files:
            image = tesmor.read(path)
            for format in FORMAT_OPTIONS:
                assert tesmor.encode(image, format) == program.output(path, format), (path, format)

    @pytest.mark.parametrize("brightness", [0.0, 0.3, 2.5, 1e9])
    @pytest.mark.parametrize("format", list(FORMAT_OPTIONS))
    def test_brightness_scales_as_the_programs(self, camera_files, program, format, brightness):
        path = camera_files[0]
        encoded = tesmor.read(path).encode(format, brightness)
        assert encoded == program.output(path, format, brightness)

    def test_the_green_array_owns_the_librarys_samples(self, camera_files):
        green = tesmor.read(camera_files[0]).green
        assert green.base is not None and not isinstance(green.base, np.ndarray)
        del green  # freed by the library; under the sanitizers a double free would show


class TestEverySourceKindGivesTheSameImage:
    def sources(self, path):
        data = path.read_bytes()
        handle = open(path, "rb")
        mapping = mmap.mmap(handle.fileno(), 0, access=mmap.ACCESS_READ)
        return {
            "str": str(path),
            "bytes path": os.fsencode(path),
            "PathLike": pathlib.Path(path),
            "bytes": data,
            "bytearray": bytearray(data),
            "memoryview": memoryview(data),
            "memoryview of a slice": memoryview(b"xx" + data)[2:],
            "mmap": mapping,
            "numpy bytes": np.frombuffer(data, dtype=np.uint8),
            "file object": handle,
            "BytesIO": io.BytesIO(data),
        }

    def test_sources(self, camera_files):
        for path in (camera_files[0], camera_files[-1]):
            expected = tesmor.read(str(path))
            for kind, source in self.sources(path).items():
                if hasattr(source, "seek"):
                    source.seek(0)
                image = tesmor.read(source)
                np.testing.assert_array_equal(image.green, expected.green, err_msg=kind)
                assert image.model == expected.model, kind
                if hasattr(source, "seek"):
                    source.seek(0)
                assert tesmor.identify(source).model == expected.model, kind

    def test_a_source_of_another_kind_is_refused(self):
        for source in (3, None, ["a.raf"], io.StringIO("text")):
            with pytest.raises(TypeError):
                tesmor.read(source)

    def test_a_bytearray_read_in_place_cannot_change_size_meanwhile(self, camera_files):
        data = bytearray(camera_files[0].read_bytes())
        image = tesmor.read(data)
        data.extend(b"more")  # the export is over once read returns
        assert image.green.shape[0] > 0


ERRORS = [
    # (what, source, exception, errno, message)
    ("missing file", "missing.raf", FileNotFoundError, errno.ENOENT, "No such file or directory"),
    ("folder", ".", IsADirectoryError, errno.EISDIR, "Is a directory"),
    ("junk", "junk.raf", tesmor.UnsupportedFileError, None, "unsupported file format."),
    ("empty bytes", b"", tesmor.UnsupportedFileError, None, "unsupported file format."),
    ("other camera", "other-camera.raf", tesmor.UnsupportedCameraError, None,
     "FUJIFILM FinePix X100 is not supported."),
    ("short file", "short.raf", tesmor.ShortFileError, None, "unexpected end of file."),
]


class TestEveryErrorClassFromABadInput:
    @pytest.mark.parametrize("what,source,exception,number,message", ERRORS, ids=[e[0] for e in ERRORS])
    def test_read_raises(self, raw_files, what, source, exception, number, message):
        if isinstance(source, str):
            source = raw_files / source
        with pytest.raises(exception) as raised:
            tesmor.read(source)
        error = raised.value
        if number is not None:
            assert error.errno == number and error.strerror == message
            assert error.filename == os.fspath(source)
        else:
            assert str(error) == message
            assert isinstance(error, tesmor.Error)
        again = pickle.loads(pickle.dumps(error))
        assert type(again) is type(error) and str(again) == str(error)
        if isinstance(error, tesmor.ShortFileError):
            np.testing.assert_array_equal(again.image.green, error.image.green)

    def test_unsupported_files_are_value_errors(self):
        assert issubclass(tesmor.UnsupportedFileError, ValueError)
        assert issubclass(tesmor.UnsupportedCameraError, ValueError)

    def test_a_short_file_still_gives_its_image(self, raw_files, program):
        with pytest.raises(tesmor.ShortFileError) as raised:
            tesmor.read(raw_files / "short.raf")
        image = tesmor.read(raw_files / "short.raf", allow_short=True)
        assert image.short_file and raised.value.image.short_file
        assert repr(image).endswith(" short>")
        np.testing.assert_array_equal(raised.value.image.green, image.green)
        # The program writes the same image, the missing samples black, and fails the file.
        assert (image.green[-1] == 0).all() and image.green[0].any()

    def test_identify_reads_no_samples_of_a_short_file(self, raw_files):
        assert tesmor.identify(raw_files / "short.raf").model == "FinePix F700"


BAD_ARRAYS = [
    ("list", [[1, 2], [3, 4]], TypeError),
    ("float", np.zeros((2, 2)), TypeError),
    ("int32", np.zeros((2, 2), dtype=np.int32), TypeError),
    ("big-endian", np.zeros((2, 2), dtype=">u2") if np.little_endian else np.zeros((2, 2), dtype="<u2"), TypeError),
    ("1-D", np.zeros(4, dtype=np.uint16), ValueError),
    ("3-D", np.zeros((2, 2, 3), dtype=np.uint16), ValueError),
    ("no rows", np.zeros((0, 4), dtype=np.uint16), ValueError),
    ("no columns", np.zeros((4, 0), dtype=np.uint16), ValueError),
]


class TestBadArraysAndArgumentsGivenToEncode:
    @pytest.mark.parametrize("what,array,exception", BAD_ARRAYS, ids=[a[0] for a in BAD_ARRAYS])
    def test_bad_array(self, what, array, exception):
        with pytest.raises(exception):
            tesmor.encode(array)

    def test_bad_format_or_brightness(self):
        green = np.zeros((2, 2), dtype=np.uint16)
        for format in ("png", "PGM8", ""):
            with pytest.raises(ValueError):
                tesmor.encode(green, format)
        for brightness in (-1.0, float("nan")):
            with pytest.raises(ValueError):
                tesmor.encode(green, "pgm16", brightness)

    def test_an_image_too_large_for_the_format(self):
        with pytest.raises(tesmor.ImageTooLargeError) as raised:
            tesmor.encode(np.zeros((1, 30001), dtype=np.uint16), "psd")
        assert str(raised.value) == "image too large for a PSD document."

    def test_a_strided_array_encodes_as_its_copy(self, camera_files):
        green = tesmor.read(camera_files[0]).green
        view = green[::2, 1::3]
        assert not view.flags.c_contiguous
        for format in FORMAT_OPTIONS:
            assert tesmor.encode(view, format) == tesmor.encode(view.copy(), format)

    def test_an_array_without_a_camera_has_an_empty_make_and_model(self, camera_files):
        image = tesmor.read(camera_files[0])
        bare = tesmor.encode(image.green, "pgm16")
        assert bare == tesmor.encode(image, "pgm16")  # a PGM names no camera


class TestSaveWritesTheProgramsFileWhole:
    def test_format_from_the_extension(self, camera_files, program, tmp_path):
        path = camera_files[0]
        image = tesmor.read(path)
        for name, format in [("a.pgm", "pgm8"), ("a.tif", "tiff8"), ("a.TIFF", "tiff8"), ("a.psd", "psd")]:
            image.save(tmp_path / name)
            assert (tmp_path / name).read_bytes() == program.output(path, format), name
        image.save(tmp_path / "b.pgm", format="pgm16", brightness=16)
        assert (tmp_path / "b.pgm").read_bytes() == program.output(path, "pgm16", 16)
        with pytest.raises(ValueError):
            image.save(tmp_path / "a.png")
        assert sorted(p.name for p in tmp_path.iterdir()) == ["a.TIFF", "a.pgm", "a.psd", "a.tif", "b.pgm"]

    def test_a_failed_save_leaves_the_earlier_file(self, camera_files, tmp_path):
        image = tesmor.read(camera_files[0])
        with pytest.raises(FileNotFoundError):
            image.save(tmp_path / "no-such-folder" / "a.pgm")
        (tmp_path / "a.psd").write_bytes(b"earlier")
        with pytest.raises(tesmor.ImageTooLargeError):
            tesmor.Image(np.zeros((1, 30001), dtype=np.uint16)).save(tmp_path / "a.psd")
        assert (tmp_path / "a.psd").read_bytes() == b"earlier"
        assert [p.name for p in tmp_path.iterdir()] == ["a.psd"]


def test_threads_give_the_results_of_one(camera_files):
    work = camera_files * 4
    alone = [tesmor.encode(tesmor.read(p), "tiff16") for p in work]
    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        together = list(pool.map(lambda p: tesmor.encode(tesmor.read(p), "tiff16"), work))
    assert together == alone


def test_images_and_cameras_cross_process_boundaries(camera_files):
    image = tesmor.read(camera_files[0])
    again = pickle.loads(pickle.dumps(image))
    np.testing.assert_array_equal(again.green, image.green)
    assert (again.make_bytes, again.model_bytes, again.short_file) == (
        image.make_bytes, image.model_bytes, image.short_file)
    assert tesmor.encode(again, "tiff8") == tesmor.encode(image, "tiff8")
    camera = tesmor.identify(camera_files[0])
    assert pickle.loads(pickle.dumps(camera)) == camera


def test_version_is_the_programs(program):
    assert tesmor.__version__ == program.version()


def test_type_checkers_know_the_types(tmp_path):
    # py.typed and the binding's stub: mypy checks a caller's code against them, and the
    # package's own code passes it.
    if os.environ.get("CI", "false") in ("", "false"):
        pytest.importorskip("mypy")
    import subprocess
    import sys

    (tmp_path / "caller.py").write_text(
        "import tesmor\n"
        "image = tesmor.read('a.raf')\n"
        "size: int = image.width * image.height\n"
        "data: bytes = tesmor.encode(image, 'tiff8')\n"
        "model: str = tesmor.identify(b'a.raf').model\n"
        "wrong: str = image.height\n"
    )
    done = subprocess.run(
        [sys.executable, "-m", "mypy", "--no-error-summary", "--cache-dir", str(tmp_path / "cache"),
         "caller.py"],
        cwd=tmp_path, capture_output=True, text=True,
        env={**os.environ, "PYTHONPATH": os.path.dirname(os.path.dirname(tesmor.__file__))},
    )
    assert done.stdout.splitlines() == [
        'caller.py:6: error: Incompatible types in assignment (expression has type "int", '
        'variable has type "str")  [assignment]'
    ], done.stdout + done.stderr
