"""The archive recipe of the module's documentation, on a local cluster of three processes."""

import os

import pytest

import tesmor

if os.environ.get("CI", "false") not in ("", "false"):
    import distributed  # CI installs it: a missing one fails there
else:
    distributed = pytest.importorskip("distributed")


def convert(raw, folder):
    # What each worker does: read one file, write its image whole beside the others.
    name = os.path.join(folder, os.path.splitext(os.path.basename(raw))[0] + ".tif")
    tesmor.read(raw).save(name)
    return name


def test_local_cluster_writes_the_programs_files(raw_files, program, tmp_path):
    raws = sorted(str(p) for p in raw_files.glob("batch-*.raf"))
    assert len(raws) == 24
    with distributed.LocalCluster(n_workers=3, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        written = client.gather(client.map(convert, raws, folder=str(tmp_path)))
        cameras = client.gather(client.map(tesmor.identify, raws))
        failures = client.gather(client.map(tesmor.read, [str(raw_files / "junk.raf")], pure=False),
                                 errors="skip")
        future = client.submit(tesmor.read, str(raw_files / "other-camera.raf"))
        with pytest.raises(tesmor.UnsupportedCameraError):
            future.result()
    assert failures == []
    assert {c.model for c in cameras} == {"FinePix S3Pro"}
    for raw, name in zip(raws, written):
        with open(name, "rb") as output:
            assert output.read() == program.output(raw, "tiff8"), name


def test_the_documented_recipe_runs_as_written(raw_files, program, tmp_path):
    import re
    import shutil
    import subprocess
    import sys

    docs = (os.path.dirname(__file__) + "/../../docs/python.md")
    with open(docs) as text:
        blocks = re.findall(r"```python\n(.*?)```", text.read(), re.S)
    recipe = next(b for b in blocks if "LocalCluster(" in b)
    (tmp_path / "raw").mkdir()
    raws = sorted(raw_files.glob("batch-0*.raf"))
    for n, raw in enumerate(raws):
        shutil.copyfile(raw, tmp_path / "raw" / (raw.stem + (".RAF" if n % 2 else ".raf")))
    shutil.copyfile(raw_files / "junk.raf", tmp_path / "raw" / "junk.raf")
    (tmp_path / "recipe.py").write_text(recipe)
    done = subprocess.run([sys.executable, "recipe.py"], cwd=tmp_path, capture_output=True,
                          text=True, timeout=300)
    assert done.returncode == 0, done.stderr
    assert "raw/junk.raf: unsupported file format." in done.stdout.splitlines()
    written = sorted(p.name for p in (tmp_path / "tif").iterdir())
    assert written == sorted(raw.stem + ".tif" for raw in raws)
    for raw in raws:
        assert (tmp_path / "tif" / (raw.stem + ".tif")).read_bytes() == program.output(raw, "tiff8")
