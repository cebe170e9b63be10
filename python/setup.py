"""Builds the module's binding with the project's own CMake build, so that pip installs the
same library that the tesmor program converts with."""

import os
import pathlib
import re
import shutil
import subprocess
import sys
import sysconfig

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

here = pathlib.Path(__file__).resolve().parent
project = here.parent
version = re.search(r"project\(tesmor VERSION (\S+)", (project / "CMakeLists.txt").read_text())[1]


class cmake_build(build_ext):
    def build_extension(self, ext):
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        configure = ["cmake", "-S", str(project), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                     "-DTESMOR_TESTS=OFF", "-DTESMOR_BENCH=OFF", "-DTESMOR_PYTHON=ON",
                     f"-DPython3_EXECUTABLE={sys.executable}"]
        subprocess.run(configure, check=True)
        jobs = str(os.cpu_count() or 1)
        subprocess.run(["cmake", "--build", str(build), "--target", "_tesmor", "-j", jobs], check=True)
        built = build / "python" / "tesmor" / ("_tesmor" + sysconfig.get_config_var("EXT_SUFFIX"))
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


setup(version=version, ext_modules=[Extension("tesmor._tesmor", sources=[])],
      cmdclass={"build_ext": cmake_build})
