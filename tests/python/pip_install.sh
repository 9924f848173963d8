#!/bin/sh
# pip_install.sh TOP WORK: builds the package with `pip install ./python` from
# the sources in TOP, as a user does where Python's packaging tools are at hand,
# into a virtual environment in WORK of Debian's python3 that has no NumPy (pip,
# setuptools and wheel alone, from Debian's own wheels), and checks that the
# package works there for single values and says that arrays need NumPy. Then
# the same environment is let see Debian's packages (its NumPy and pandas), and
# the package's tests run with its python.
set -eu
top=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
/usr/bin/python3 -m venv "$work/venv"
"$work/venv/bin/pip" install --quiet --no-index /usr/share/python-wheels/wheel-*.whl
HORALUX_PYTHON_BUILD=$work/pip "$work/venv/bin/pip" install --quiet --no-build-isolation --no-index "$top/python"
cd "$work"
unset PYTHONPATH
"$work/venv/bin/python" - <<'EOF'
import datetime
import sys

import horalux

assert horalux.__file__.startswith(sys.prefix), horalux.__file__
assert horalux.format(datetime.datetime(2024, 3, 5, 13, 5), "%A %F %T", tz="UTC") == "Tuesday 2024-03-05 13:05:00"
assert horalux.parse("2024-03-05 13:05", "%F %R", tz="UTC").isoformat() == "2024-03-05T13:05:00+00:00"
assert "numpy" not in sys.modules
for call in (lambda: horalux.format_array([0], "%F"), lambda: horalux.parse_array(["2024"], "%Y")):
    try:
        call()
    except ModuleNotFoundError as error:
        assert error.name == "numpy", error
    else:
        raise AssertionError("an array without NumPy")
EOF
sed -i 's/^include-system-site-packages = false/include-system-site-packages = true/' "$work/venv/pyvenv.cfg"
"$work/venv/bin/python" -c 'import horalux, numpy, sys; sys.exit(not horalux.__file__.startswith(sys.prefix))'
"$work/venv/bin/python" -m pytest -q -p no:cacheprovider "$top/tests/python/test_module.py" \
  "$top/tests/python/test_columns.py"
