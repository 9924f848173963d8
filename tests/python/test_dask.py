"""format_array over the partitions of a Dask series, in a local cluster of two
worker processes, against format_array in this process.

Run by ctest (python_dask) with PYTHONPATH at the build's package, which the
workers' processes inherit.
"""
import logging
import os

import dask.dataframe
import distributed
import numpy
import pandas
import pytest

import horalux

# The Debian release of Tornado under distributed warns of its own calls.
pytestmark = pytest.mark.filterwarnings("ignore:make_current is deprecated:DeprecationWarning")

FORMAT = "%A %d %B %Y %H:%M:%S.%L %j %V %G %u %w %Z"
COUNT = 200_000
# Seconds each step may take before the test fails rather than hangs.
TIMEOUT = 120


def test_partitions_in_worker_processes():
    # The workers import the package from where this process found it.
    package_folder = os.path.dirname(os.path.dirname(os.path.abspath(horalux.__file__)))
    path = os.environ.get("PYTHONPATH", "")
    if package_folder not in path.split(os.pathsep):
        os.environ["PYTHONPATH"] = os.pathsep.join(p for p in (package_folder, path) if p)

    generator = numpy.random.default_rng(20240305)
    low, high = numpy.array(["1990-01-01", "2060-01-01"], dtype="datetime64[ns]").astype("int64")
    values = generator.integers(low, high, COUNT).astype("datetime64[ns]")
    values[generator.integers(0, COUNT, 100)] = numpy.datetime64("NaT")
    series = pandas.Series(values, name="when").dt.tz_localize("UTC")
    expected = horalux.format_array(series, FORMAT, tz="Asia/Kolkata")

    with distributed.LocalCluster(n_workers=2, processes=True, threads_per_worker=1, dashboard_address=None,
                                  silence_logs=logging.ERROR, timeout=TIMEOUT) as cluster, \
            distributed.Client(cluster, timeout=TIMEOUT) as client:
        # Each worker is a process of its own that has imported the package.
        files = client.run(lambda: (os.getpid(), horalux.__file__))
        assert len(files) == 2
        assert len({pid for pid, _ in files.values()} | {os.getpid()}) == 3
        assert {file for _, file in files.values()} == {horalux.__file__}

        partitions = dask.dataframe.from_pandas(series, npartitions=8)
        written = partitions.map_partitions(lambda s: horalux.format_array(s, FORMAT, tz="Asia/Kolkata"),
                                            meta=("when", object))
        result = client.compute(written).result(timeout=TIMEOUT)

    pandas.testing.assert_series_equal(result, expected)
    assert result.isna().sum() == expected.isna().sum() > 0
