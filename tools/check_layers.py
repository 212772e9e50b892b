#!/usr/bin/env python3
"""Checks that the libraries form layers.

Asks CMake itself, in a scratch build folder, for every target with its
sources (the file API) and the libraries it links (the link graph it draws
for Graphviz), once for the full build and once for the fuzz build, so a folder of two libraries, a source list kept in a
variable or a glob all count as CMake counts them. Then fails when
  - the links between our own libraries have a cycle, or
  - a source of a library, test, benchmark, fuzz target or program includes a
    header of a library that its target does not reach through its links (a
    reach upward or sideways that only the link order hides).
A header belongs to the library that builds the source of its name beside it;
a header without one, to the one library with sources in its folder. A
header that belongs to no library (test support) or to a folder of several is
checked as part of each target that includes it.
Prints the layers, lowest first, when all is well.

    check_layers.py [ROOT]        ROOT defaults to this repository
"""
import json
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# An edge of CMake's Graphviz output: "node1" -> "node0"  // user -> used
EDGE = re.compile(r'^\s*"\w+"\s*->\s*"\w+".*//\s*(\S+)\s*->\s*(\S+)\s*$', re.M)
# The default build, and the fuzz build that alone declares the fuzz targets.
CONFIGURATIONS = [[], ["-DVELMORAN_FUZZ=ON"]]


def configure(root, options):
    """The targets CMake declares for one configuration:
    name -> (type, set of source paths under root, set of dependency names)."""
    with tempfile.TemporaryDirectory(prefix="layers-") as build:
        query = Path(build) / ".cmake/api/v1/query/codemodel-v2"
        query.parent.mkdir(parents=True)
        query.touch()
        graph = Path(build) / "links.dot"
        run = subprocess.run(["cmake", "-S", str(root), "-B", build, f"--graphviz={graph}",
                              *options],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if run.returncode != 0:
            raise RuntimeError(f"cmake {' '.join(options)} failed:\n{run.stdout}")
        reply = Path(build) / ".cmake/api/v1/reply"
        index = json.loads(max(reply.glob("index-*.json")).read_text())
        model = json.loads((reply / index["reply"]["codemodel-v2"]["jsonFile"]).read_text())
        links = {}
        for user, used in EDGE.findall(graph.read_text()):
            links.setdefault(user, set()).add(used)
        targets = {}
        for entry in model["configurations"][0]["targets"]:
            data = json.loads((reply / entry["jsonFile"]).read_text())
            sources = set()
            for source in data.get("sources", []):
                path = Path(source["path"])
                path = path if path.is_absolute() else root / path
                if not source.get("isGenerated") and path.is_relative_to(root):
                    sources.add(path.resolve())
            targets[data["name"]] = (data["type"], sources, links.get(data["name"], set()))
        return targets


def read_targets(root, configurations):
    """Our libraries and programs over every configuration:
    (libraries, executables), each name -> (sources, linked library names)."""
    with ThreadPoolExecutor() as pool:
        found = list(pool.map(lambda options: configure(root, options), configurations))
    merged = {}
    for targets in found:
        for name, (kind, sources, deps) in targets.items():
            if kind not in ("STATIC_LIBRARY", "SHARED_LIBRARY", "OBJECT_LIBRARY", "EXECUTABLE"):
                continue
            old = merged.setdefault(name, (kind, set(), set()))
            old[1].update(sources)
            old[2].update(deps)
    libs = {n: (s, d) for n, (k, s, d) in merged.items() if k != "EXECUTABLE"}
    exes = {n: (s, d) for n, (k, s, d) in merged.items() if k == "EXECUTABLE"}
    keep = lambda deps: {d for d in deps if d in libs}
    return ({n: (s, keep(d)) for n, (s, d) in libs.items()},
            {n: (s, keep(d)) for n, (s, d) in exes.items()})


def find_cycle(graph):
    state, stack = {}, []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for dep in sorted(graph[node]):
            if state.get(dep) == 1:
                return stack[stack.index(dep):] + [dep]
            if dep not in state:
                found = visit(dep)
                if found:
                    return found
        stack.pop()
        state[node] = 2
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def reach(graph, start):
    seen, todo = {start}, [start]
    while todo:
        for dep in graph.get(todo.pop(), ()):
            if dep not in seen:
                seen.add(dep)
                todo.append(dep)
    return seen


def header_owners(libs):
    """A function path -> set of libraries owning it. Several owners mean a
    header shared by a folder of several libraries; a header in a folder of
    its own goes with the nearest folder above that builds a library."""
    owners, folders = {}, {}
    for name, (sources, _) in libs.items():
        for source in sources:
            owners.setdefault(source, set()).add(name)
            folders.setdefault(source.parent, set()).add(name)
    for folder, names in folders.items():
        for header in folder.iterdir():
            if header.suffix not in (".h", ".hpp") or header in owners:
                continue
            twins = [owners[p] for p in owners if p.parent == folder and p.stem == header.stem]
            owners[header] = set.union(*twins) if twins else set(names)

    def owner(path):
        if path in owners:
            return owners[path]
        return next((folders[p] for p in path.parents if p in folders), set())

    return owner


def check_target(root, name, sources, allowed, owners):
    """Follows the target's sources and the headers that are its own (or no
    library's alone) and reports each include of a library it does not reach."""
    problems, seen = [], set()
    todo = sorted(sources)
    while todo:
        source = todo.pop()
        if source in seen:
            continue
        seen.add(source)
        for header in INCLUDE.findall(source.read_text(errors="replace")):
            path = (root / header).resolve()
            if not path.is_file():
                path = (source.parent / header).resolve()
                if not path.is_file() or not path.is_relative_to(root):
                    continue
            mine = owners(path)
            if not mine or len(mine) > 1 or mine == {name}:
                todo.append(path)
            if mine and not mine & allowed:
                problems.append(f"{source.relative_to(root)} ({name}) includes {header} "
                                f"({', '.join(sorted(mine))}), which {name} does not link")
    return problems


def includes_above(root, libs, exes):
    graph = {name: deps for name, (_, deps) in libs.items()}
    owners = header_owners(libs)
    problems = []
    for name, (sources, deps) in sorted({**libs, **exes}.items()):
        allowed = set().union(*(reach(graph, d) for d in deps), {name})
        problems += check_target(root, name, sources, allowed, owners)
    return sorted(set(problems))


def direct(graph, name):
    """The links of name that no other of its links already reaches."""
    deps = graph[name]
    return {d for d in deps if not any(d in reach(graph, o) for o in deps if o != d)}


def layers(graph):
    level = {}

    def depth(node):
        if node not in level:
            level[node] = 1 + max((depth(d) for d in graph[node]), default=-1)
        return level[node]

    for node in graph:
        depth(node)
    out = {}
    for node, lvl in level.items():
        out.setdefault(lvl, []).append(node)
    return [sorted(out[k]) for k in sorted(out)]


def check(root, configurations=CONFIGURATIONS, out=sys.stdout, err=sys.stderr):
    root = Path(root).resolve()
    try:
        libs, exes = read_targets(root, configurations)
    except RuntimeError as error:
        print(error, file=err)
        return 2
    graph = {name: deps for name, (_, deps) in libs.items()}
    cycle = find_cycle(graph)
    if cycle:
        print("library cycle: " + " -> ".join(cycle), file=err)
        return 1
    problems = includes_above(root, libs, exes)
    for problem in problems:
        print(problem, file=err)
    if problems:
        return 1
    for i, names in enumerate(layers(graph)):
        print(f"layer {i}: " + ", ".join(
            f"{n} (uses {', '.join(sorted(direct(graph, n))) or 'nothing of ours'})"
            for n in names), file=out)
    return 0


if __name__ == "__main__":
    sys.exit(check(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent))
