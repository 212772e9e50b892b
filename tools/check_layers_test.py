#!/usr/bin/env python3
"""Runs tools/check_layers.py on small made-up trees: a folder of two
libraries, a test helper header, a cycle."""
import io
import sys
import tempfile
import textwrap
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import check_layers  # noqa: E402

# Folder two/ builds two libraries (the lower one from a source list in a
# variable, as exchange/ does); prog is a test program that links only base.
CMAKE = """
cmake_minimum_required(VERSION 3.22)
project(Fake LANGUAGES CXX)
set(BASE_SOURCES two/Base.cpp)
add_library(base STATIC ${BASE_SOURCES})
add_library(high STATIC two/High.cpp)
target_link_libraries(high PUBLIC base)
add_executable(prog tests/Prog.cpp)
target_link_libraries(prog PRIVATE base)
"""
FILES = {
    "two/Base.h": "int base();\n",
    "two/Base.cpp": '#include "two/Base.h"\nint base() { return 1; }\n',
    "two/Ids.h": "enum { kId = 1 };\n",
    "two/High.h": '#include "two/Base.h"\nint high();\n',
    "two/High.cpp": '#include "two/High.h"\n#include "two/Ids.h"\nint high() { return base(); }\n',
    "tests/Helper.h": '#include "two/Base.h"\n',
    "tests/Prog.cpp": '#include "tests/Helper.h"\nint main() { return base(); }\n',
}


class CheckLayersTest(unittest.TestCase):
    def run_on(self, changes={}, cmake_extra=""):
        with tempfile.TemporaryDirectory() as root:
            for name, text in {**FILES, **changes, "CMakeLists.txt": CMAKE + cmake_extra}.items():
                path = Path(root) / name
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_text(textwrap.dedent(text))
            out, err = io.StringIO(), io.StringIO()
            rc = check_layers.check(root, [[]], out, err)
            return rc, out.getvalue(), err.getvalue()

    def test_clean_tree_prints_its_layers(self):
        rc, out, err = self.run_on()
        self.assertEqual((rc, err), (0, ""))
        self.assertIn("layer 0: base (uses nothing of ours)", out)
        self.assertIn("layer 1: high (uses base)", out)

    def test_includes_above_the_links_fail(self):
        # Each fault in a file of its own, so one run shows them all.
        rc, _, err = self.run_on({
            # The lower library of a folder reaching the upper one beside it,
            # from a source and from a header of its own.
            "two/Base.cpp": '#include "two/Base.h"\n#include "two/High.h"\n',
            "two/Base.h": '#include "two/High.h"\n',
            # A header of the folder with no source of its name is checked
            # for every library that includes it.
            "two/Ids.h": '#include "two/High.h"\n',
            "two/Low.cpp": '#include "two/Ids.h"\n',
            # A test's helper header counts as the test's own code.
            "tests/Helper.h": '#include "two/High.h"\n',
        }, "target_sources(base PRIVATE two/Low.cpp)\n")
        self.assertEqual(rc, 1)
        for expected in ["two/Base.cpp (base) includes two/High.h (high)",
                         "two/Base.h (base) includes two/High.h (high)",
                         "two/Ids.h (base) includes two/High.h (high)",
                         "tests/Helper.h (prog) includes two/High.h (high)"]:
            self.assertIn(expected, err)
        self.assertEqual(len(err.splitlines()), 4, err)

    def test_cycle_fails(self):
        rc, _, err = self.run_on(cmake_extra="target_link_libraries(base PUBLIC high)\n")
        self.assertEqual(rc, 1)
        self.assertIn("library cycle:", err)


if __name__ == "__main__":
    unittest.main()
