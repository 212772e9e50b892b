#!/usr/bin/env python3
"""Checks that the libraries form layers.

Reads every velmoran_library(<name> DEPS ...) call (and target_link_libraries of
the few libraries made with add_library) from the CMakeLists.txt files, then
fails when
  - the links between our own libraries have a cycle, or
  - a source includes a header of a library that its own library does not
    reach through its links (a reach upward or sideways that only the link
    order hides).
Prints the layers, lowest first, when all is well.
"""
import os
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SKIP_DIRS = {".git", "tests", "bench", "fuzz", "tools", "cmake"}

CALL = re.compile(r"\b(velmoran_library|add_library|target_link_libraries)\s*\(([^)]*)\)", re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "STATIC", "SHARED", "OBJECT", "DEPS"}


def cmake_files():
    for dirpath, dirnames, filenames in os.walk(ROOT):
        rel = Path(dirpath).relative_to(ROOT)
        if rel.parts and (rel.parts[0] in SKIP_DIRS or rel.parts[0].startswith("build")):
            dirnames[:] = []
            continue
        if "CMakeLists.txt" in filenames and rel.parts:
            yield Path(dirpath) / "CMakeLists.txt"


def read_libraries():
    """name -> (folder, set of linked names), our own libraries only."""
    libs, links = {}, {}
    for path in cmake_files():
        text = re.sub(r"#[^\n]*", "", path.read_text())
        for kind, args in CALL.findall(text):
            words = args.split()
            if not words:
                continue
            name, rest = words[0], words[1:]
            if kind == "velmoran_library":
                libs[name] = path.parent
                deps = rest[rest.index("DEPS") + 1:] if "DEPS" in rest else []
                links.setdefault(name, set()).update(deps)
            elif kind == "add_library":
                libs[name] = path.parent
                links.setdefault(name, set())
            else:
                links.setdefault(name, set()).update(w for w in rest if w not in KEYWORDS)
    return {name: (folder, {d for d in links.get(name, ()) if d in libs})
            for name, folder in libs.items()}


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
        for dep in graph[todo.pop()]:
            if dep not in seen:
                seen.add(dep)
                todo.append(dep)
    return seen


def owner_of(path, folders):
    """The library whose folder holds path (the deepest one)."""
    best = None
    for name, folder in folders.items():
        try:
            path.relative_to(folder)
        except ValueError:
            continue
        if best is None or len(folder.parts) > len(folders[best].parts):
            best = name
    return best


def upward_includes(libs, graph):
    folders = {name: folder for name, (folder, _) in libs.items()}
    problems = []
    for name, folder in sorted(folders.items()):
        allowed = reach(graph, name)
        for source in sorted(folder.rglob("*")):
            if source.suffix not in (".h", ".cpp", ".c") or owner_of(source, folders) != name:
                continue
            for header in INCLUDE.findall(source.read_text(errors="replace")):
                target = owner_of(ROOT / header, folders)
                if target and target not in allowed and (ROOT / header).exists():
                    problems.append(f"{source.relative_to(ROOT)} ({name}) includes {header} "
                                    f"({target}), which {name} does not link")
    return problems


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


def main():
    libs = read_libraries()
    graph = {name: deps for name, (_, deps) in libs.items()}
    cycle = find_cycle(graph)
    if cycle:
        print("library cycle: " + " -> ".join(cycle), file=sys.stderr)
        return 1
    problems = upward_includes(libs, graph)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        return 1
    for i, names in enumerate(layers(graph)):
        print(f"layer {i}: " + ", ".join(
            f"{n} (uses {', '.join(sorted(graph[n])) or 'nothing of ours'})" for n in names))
    return 0


if __name__ == "__main__":
    sys.exit(main())
