#!/bin/sh
# pip_install.sh TOP WORK: builds the package with pip from the sources in TOP,
# as `pip install ./python` does where Python's packaging tools are at hand,
# into a virtual environment in WORK of Debian's python3 that sees its NumPy
# and pandas, then runs the package's tests with that environment's python.
set -eu
top=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
/usr/bin/python3 -m venv --system-site-packages "$work/venv"
HORALUX_PYTHON_BUILD=$work/pip "$work/venv/bin/pip" install --quiet --no-build-isolation --no-index "$top/python"
cd "$work"
unset PYTHONPATH
"$work/venv/bin/python" -c 'import horalux, sys; sys.exit(not horalux.__file__.startswith(sys.prefix))'
"$work/venv/bin/python" -m pytest -q -p no:cacheprovider "$top/tests/python/test_module.py"
