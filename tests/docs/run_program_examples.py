#!/usr/bin/env python3
"""Runs the examples of the README's section "In programs" against an
installation of the build, as a user who installed it would run them.

    run_program_examples.py BUILD README.md [DOCUMENT...]

The build is installed with `cmake --install` into a temporary prefix. Each
example is a fenced block (```c, ```python or ```sqlite) followed at once by a
fenced ```text block with exactly what it prints:
- c: saved as example.c and built by each command of the ```sh blocks of the
  README's section and of the other DOCUMENTs (the lines that begin with "cc "),
  as sh runs it, with -Wall -Werror added; a command with --static must link
  the archive and need no libhoralux.so, the others the shared library, and
  every program built must print the same;
- python: run by Debian's python3 with PYTHONPATH at the installed module;
- sqlite: fed to `sqlite3 -batch`, the installed libraries on the library path.
Every example runs with TZ=UTC, the C.UTF-8 locale and LOCPATH at the build's
locales, so that its output does not depend on the machine. Exit status 1 when
any example differs or fails; each difference is printed.
"""
import glob
import os
import re
import subprocess
import sys
import tempfile

BLOCK = re.compile(r"^```(\w*)\n(.*?)^```\n", re.S | re.M)


def program_section(readme):
    """The README's section on programs."""
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    start = text.index("\n## In programs\n")
    end = text.find("\n## ", start + 1)
    return text[start:end if end >= 0 else len(text)]


def examples(section):
    """The (language, code, expected output) of each example in the section."""
    blocks = [(m.group(1), m.group(2)) for m in BLOCK.finditer(section)]
    found = []
    for (language, code), (next_language, output) in zip(blocks, blocks[1:]):
        if language in ("c", "python", "sqlite") and next_language == "text":
            found.append((language, code, output))
    return found


def build_commands(text):
    """The commands of the ```sh blocks of a text that build a C program."""
    return [line for m in BLOCK.finditer(text) if m.group(1) == "sh"
            for line in m.group(2).splitlines() if line.startswith("cc ")]


def install(build, prefix):
    subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
    found = {}
    for name, pattern in (("pc", "**/pkgconfig/horalux.pc"), ("python", "**/horalux*"),
                          ("shared", "**/libhoralux.so.1")):
        paths = sorted(glob.glob(os.path.join(prefix, pattern), recursive=True))
        if name == "python":
            paths = [p for p in paths if "python" in p and "pkgconfig" not in p]
        found[name] = paths[0] if paths else None
    return found


def environment(build, found):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("LC_") and k not in ("LANG", "LANGUAGE", "TZ")}
    env.update(TZ="UTC", LC_ALL="C.UTF-8", LOCPATH=os.path.join(build, "locales"))
    libraries = sorted({os.path.dirname(p) for p in glob.glob(os.path.join(found["prefix"], "**/*.so*"),
                                                                recursive=True)})
    env["LD_LIBRARY_PATH"] = os.pathsep.join(libraries)
    if found["python"]:
        env["PYTHONPATH"] = os.path.dirname(found["python"])
    if found["pc"]:
        env["PKG_CONFIG_PATH"] = os.path.dirname(found["pc"])
    return env


def needs_shared_library(program):
    dynamic = subprocess.run(["objdump", "-p", program], capture_output=True, text=True, check=True).stdout
    return re.search(r"^\s*NEEDED\s+libhoralux\.so", dynamic, re.M) is not None


def run_c(code, env, work, commands):
    with open(os.path.join(work, "example.c"), "w", encoding="utf-8") as f:
        f.write(code)
    if not commands:
        return "no command builds the C examples"
    outputs = []
    for command in commands:
        program = os.path.join(work, "a.out")
        if os.path.exists(program):
            os.remove(program)
        build = subprocess.run(["sh", "-c", command + " -Wall -Werror"], env=env, cwd=work, capture_output=True,
                               text=True)
        if build.returncode != 0:
            return f"{command}\n{build.stderr}"
        if needs_shared_library(program) == ("--static" in command):
            return f"{command}\nlinked the {'shared library' if '--static' in command else 'archive'}\n"
        outputs.append(subprocess.run([program], env=env, capture_output=True, text=True, timeout=60))
    for command, output in zip(commands[1:], outputs[1:]):
        if output.stdout != outputs[0].stdout:
            return f"{command}\nbuilt a program that printed otherwise:\n{output.stdout}"
    return outputs[0].stdout + outputs[0].stderr


def run_python(code, env, work, commands):
    run = subprocess.run(["/usr/bin/python3", "-c", code], env=env, capture_output=True, text=True, timeout=600,
                         cwd=work)
    return run.stdout + run.stderr


def run_sqlite(code, env, work, commands):
    run = subprocess.run(["sqlite3", "-batch", ":memory:"], input=code, env=env, capture_output=True, text=True,
                         timeout=300, cwd=work)
    return run.stdout + run.stderr


RUNNERS = {"c": run_c, "python": run_python, "sqlite": run_sqlite}


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    build, readme = os.path.abspath(sys.argv[1]), sys.argv[2]
    section = program_section(readme)
    found_examples = examples(section)
    commands = build_commands(section)
    for document in sys.argv[3:]:
        with open(document, encoding="utf-8") as f:
            commands += build_commands(f.read())
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        prefix = os.path.join(work, "prefix")
        found = install(build, prefix)
        found["prefix"] = prefix
        env = environment(build, found)
        for language, code, expected in found_examples:
            got = RUNNERS[language](code, env, work, commands)
            if got != expected:
                failures += 1
                print(f"FAIL {language} example:\n{code}\n--- expected\n{expected}--- got\n{got}")
    kinds = sorted({language for language, _, _ in found_examples})
    print(f"{len(found_examples)} examples ({', '.join(kinds)}) with {len(commands)} commands that build C, "
          f"{failures} failed")
    return 1 if failures or not found_examples else 0


if __name__ == "__main__":
    sys.exit(main())
