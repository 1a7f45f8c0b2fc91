#!/usr/bin/env python3
"""Lists the functions of engine/, the kit, game/ and app/ that nothing calls.

    tools/dead_functions.py [--build DIR]

Two views, since neither sees everything:
- unreached: functions compiled into our libraries that no linked program keeps. The tree is
  built in DIR (default build-gc/) at -O0, so that a call that would be inlined is still a call,
  with -ffunction-sections and linked with --gc-sections, so that a function only dead code
  calls goes with it. The executable exports its symbols for its window module, which keeps
  everything, so it is linked once more with the module as one program without exports.
- unreferenced: names that ctags finds declared or defined in our sources and that occur nowhere
  else in the tree (tests, benches, tools and content included). This finds inline functions,
  which are not compiled at all when nothing calls them; a name that another function shares, or
  that a comment mentions, hides.

Whether to keep a function (an operation the kit's reference names, the unused half of a
property whose other half is used) is for a person to judge; the tool only lists.
"""

import argparse
import collections
import os
import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
OURS = ["engine", "_ZantrelSDK_Slim", "game", "app"]
EVERYWHERE = OURS + ["tests", "bench", "tools", "content"]


def build(build_dir):
    flags = ["-DCMAKE_BUILD_TYPE=Debug", "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g0",
             "-DCMAKE_CXX_FLAGS=-ffunction-sections -fdata-sections"]
    for kind in ("EXE", "SHARED", "MODULE"):
        flags.append(f"-DCMAKE_{kind}_LINKER_FLAGS=-Wl,--gc-sections")
    subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build_dir), "-G", "Ninja", *flags],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", str(build_dir), "-j3"], check=True,
                   stdout=subprocess.DEVNULL)
    # discwalk and its window module as one program, the module's entry kept as a root.
    commands = lambda target: subprocess.run(["ninja", "-C", str(build_dir), "-t", "commands",
                                              target], capture_output=True, text=True,
                                             check=True).stdout.splitlines()[-1]
    exe, module = commands("app/discwalk"), commands("app/discwalk-window.so")
    objects = [w for w in module.split() if w.endswith(".o")]
    module_libs = module.split(" -o app/discwalk-window.so", 1)[1].split()
    link = exe.removeprefix(": && ").removesuffix(" && :")
    link = link.replace("-Wl,--export-dynamic -rdynamic", "")
    link = link.replace(" -o app/discwalk ",
                        " -o app/discwalk-analysis -Wl,--undefined=DwOpenGlPresenter ")
    link = link.replace("app/CMakeFiles/discwalk.dir/main.cpp.o",
                        "app/CMakeFiles/discwalk.dir/main.cpp.o " + " ".join(objects))
    subprocess.run(link + " " + " ".join(w for w in module_libs if not w.endswith(".o")),
                   shell=True, check=True, cwd=build_dir)


def functions(path):
    out = subprocess.run(["nm", "-C", "--defined-only", str(path)], capture_output=True,
                         text=True).stdout
    return {line.split(" ", 2)[2] for line in out.splitlines()
            if len(line.split(" ", 2)) == 3 and line.split(" ", 2)[1] in "TtWw"}


def unreached(build_dir):
    defined = collections.defaultdict(set)
    for obj in build_dir.rglob("*.o"):
        rel = obj.relative_to(build_dir).as_posix()
        if rel.split("/")[0] in OURS:
            for name in functions(obj):
                defined[name].add(rel.split("/CMakeFiles/")[0])
    kept = set()
    for f in build_dir.rglob("*"):
        if (f.is_file() and os.access(f, os.X_OK) and f.name not in ("discwalk",
                                                                     "discwalk-window.so")
                and f.open("rb").read(4) == b"\x7fELF"):
            kept |= functions(f)
    return sorted((name, " ".join(sorted(where))) for name, where in defined.items()
                  if name not in kept and not name.startswith(("std::", "void std::", "bool std::"))
                  and "nlohmann" not in name)


def unreferenced():
    out = subprocess.run(["ctags", "-R", "--languages=C++", "--kinds-C++=fp", "-x",
                          "--_xformat=%N\t%F:%n\t%s"] + OURS, cwd=ROOT, capture_output=True,
                         text=True, check=True).stdout
    sites = collections.defaultdict(list)
    for line in out.splitlines():
        name, where, scope = (line.split("\t") + [""])[:3]
        if not name.startswith(("operator", "~", "__anon")) and "__anon" not in scope:
            sites[name].append((where, scope))
    words = collections.Counter()
    for folder in EVERYWHERE:
        for f in (ROOT / folder).rglob("*"):
            if f.is_file() and f.suffix in (".h", ".cpp", ".json", ".txt", ".py", ".sh"):
                words.update(re.findall(r"[A-Za-z_]\w*", f.read_text(errors="ignore")))
    return sorted((f"{scope}::{name}", where) for name, found in sites.items()
                  if words[name] <= len(found) for where, scope in found)


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=str(ROOT / "build-gc"))
    build_dir = Path(ap.parse_args().build).resolve()
    print("dead_functions: building in", build_dir, file=sys.stderr)
    build(build_dir)
    print("# unreached (no program keeps them)")
    for name, where in unreached(build_dir):
        print(f"{name}\t{where}")
    print("# unreferenced (named nowhere but where they are declared)")
    for name, where in unreferenced():
        print(f"{name}\t{where}")


if __name__ == "__main__":
    main()
