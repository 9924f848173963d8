"""Builds the package horalux with its extension compiled from the project's C++
sources: the core, the C library's platform and zones, the C interface, and the
module. The lists of sources are read from the CMake build that names them, so
that the two builds compile the same files. NumPy is not needed to build it: the
module takes arrays through Python's buffer protocol."""
import os
import re

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)


def cmake_sources(path, call):
    """The .cpp files of the first CMake command in the file at `path` that
    begins with `call` ("set(HORALUX_CORE_SOURCES"), relative to this folder."""
    with open(os.path.join(TOP, path), encoding="utf-8") as f:
        text = f.read()
    match = re.search(re.escape(call) + r"\b([^)]*)\)", text)
    if match is None:
        raise SystemExit(f"{path} has no {call}")
    return ["../" + name for name in match.group(1).split() if name.endswith(".cpp")]


def version():
    """The project's version, stated once in include/horalux/version.h."""
    with open(os.path.join(TOP, "include", "horalux", "version.h"), encoding="utf-8") as f:
        return re.search(r'^#define HORALUX_VERSION_TEXT "([^"]+)"', f.read(), re.M).group(1)


# A build folder of the caller's, such as the CMake build's (HORALUX_PYTHON_BUILD),
# keeps pip's in-tree build out of the source folder.
BUILD = os.environ.get("HORALUX_PYTHON_BUILD")
OPTIONS = {}
if BUILD:
    os.makedirs(BUILD, exist_ok=True)
    OPTIONS = {"build": {"build_base": os.path.join(BUILD, "build")}, "egg_info": {"egg_base": BUILD}}

SOURCES = (cmake_sources("CMakeLists.txt", "set(HORALUX_CORE_SOURCES")
           + cmake_sources("cmake/native.cmake", "add_library(horalux_platform_native OBJECT")
           + cmake_sources("cmake/native.cmake", "add_library(horalux_zone_native OBJECT")
           + cmake_sources("cmake/library.cmake", "set(HORALUX_LIBRARY_SOURCES")
           + cmake_sources("cmake/python.cmake", "Python3_add_library(horalux_python MODULE WITH_SOABI"))

class BuildFromParent(build_ext):
    """The sources are in the folders beside this one, so each object's path
    climbs out of the temporary folder, which must be there first."""

    def build_extensions(self):
        os.makedirs(self.build_temp, exist_ok=True)
        super().build_extensions()


setup(
    version=version(),
    cmdclass={"build_ext": BuildFromParent},
    options=OPTIONS,
    packages=["horalux"],
    package_data={"horalux": ["__init__.pyi", "py.typed"]},
    ext_modules=[Extension(
        "horalux._horalux",
        sources=SOURCES,
        include_dirs=[TOP, os.path.join(TOP, "include"), os.path.join(TOP, "library")],
        define_macros=[("HORALUX_BUILDING", None)],
        extra_compile_args=["-std=c++17", "-fvisibility=hidden"],
        language="c++",
    )],
)
