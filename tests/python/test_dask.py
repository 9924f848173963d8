"""format_array and parse_array over the partitions of a Dask series, in a local
cluster of two worker processes, against the same work in this process: a
column written, and the README's web server log read, on a smaller log.

Run by ctest (python_dask) with PYTHONPATH at the build's package, which the
workers' processes inherit.
"""
import logging
import os
import re

import dask.dataframe
import distributed
import numpy
import pandas
import pytest

import horalux

# The Debian release of Tornado under distributed warns of its own calls.
pytestmark = pytest.mark.filterwarnings("ignore:make_current is deprecated:DeprecationWarning")

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FORMAT = "%A %d %B %Y %H:%M:%S.%L %j %V %G %u %w %Z"
COUNT = 200_000
# Seconds each step may take before the test fails rather than hangs.
TIMEOUT = 120


@pytest.fixture(scope="module")
def client():
    # The workers import the package from where this process found it.
    package_folder = os.path.dirname(os.path.dirname(os.path.abspath(horalux.__file__)))
    path = os.environ.get("PYTHONPATH", "")
    if package_folder not in path.split(os.pathsep):
        os.environ["PYTHONPATH"] = os.pathsep.join(p for p in (package_folder, path) if p)
    with distributed.LocalCluster(n_workers=2, processes=True, threads_per_worker=1, dashboard_address=None,
                                  silence_logs=logging.ERROR, timeout=TIMEOUT) as cluster, \
            distributed.Client(cluster, timeout=TIMEOUT) as client:
        # Each worker is a process of its own that has imported the package.
        files = client.run(lambda: (os.getpid(), horalux.__file__))
        assert len(files) == 2
        assert len({pid for pid, _ in files.values()} | {os.getpid()}) == 3
        assert {file for _, file in files.values()} == {horalux.__file__}
        yield client


def test_partitions_in_worker_processes(client):
    generator = numpy.random.default_rng(20240305)
    low, high = numpy.array(["1990-01-01", "2060-01-01"], dtype="datetime64[ns]").astype("int64")
    values = generator.integers(low, high, COUNT).astype("datetime64[ns]")
    values[generator.integers(0, COUNT, 100)] = numpy.datetime64("NaT")
    series = pandas.Series(values, name="when").dt.tz_localize("UTC")
    expected = horalux.format_array(series, FORMAT, tz="Asia/Kolkata")

    partitions = dask.dataframe.from_pandas(series, npartitions=8)
    written = partitions.map_partitions(lambda s: horalux.format_array(s, FORMAT, tz="Asia/Kolkata", threads=1),
                                        meta=("when", object))
    result = client.compute(written).result(timeout=TIMEOUT)

    pandas.testing.assert_series_equal(result, expected)
    assert result.isna().sum() == expected.isna().sum() > 0


def readme_example(marker):
    """The README's Python example whose code holds `marker`."""
    with open(os.path.join(TOP, "README.md"), encoding="utf-8") as f:
        text = f.read()
    found = [m.group(1) for m in re.finditer(r"^```python\n(.*?)^```\n", text, re.S | re.M) if marker in m.group(1)]
    assert len(found) == 1, marker
    return found[0]


def test_the_readmes_log_read_in_worker_processes(client):
    # The README's functions, on a log of 400,000 lines in partitions of 100,000:
    # the workers make and read their partitions, and count the hours in Paris
    # as this process does alone.
    example = {"__name__": "readme_log"}
    exec(compile(readme_example("def hours(log)"), "README.md", "exec"), example)
    example.update(COUNT=400_000, PART=100_000)
    starts = range(0, example["COUNT"], example["PART"])
    log = dask.dataframe.from_map(example["lines"], starts)
    counted = client.compute(log.map_partitions(example["hours"], meta=(None, object)).value_counts())
    counts = counted.result(timeout=TIMEOUT).sort_index()

    alone = pandas.concat([example["hours"](example["lines"](first)) for first in starts]).value_counts().sort_index()
    pandas.testing.assert_series_equal(counts, alone, check_names=False)
    assert counts.sum() == example["COUNT"] and len(counts) == 24
    # A line's hour is that of the instant it was written from.
    first = pandas.Timestamp("2024-01-01", tz="UTC") + pandas.Timedelta(seconds=3 * example["PART"])
    assert example["hours"](example["lines"](example["PART"]))[0] == horalux.format(first, "%H", tz="Europe/Paris")
