#!/usr/bin/env python3
"""Every XML dump of the hierarchy fixtures parses as XML, with and without the module suffix
and indentation.

    xml_dumps_parse.py HRC_DUMP DATA_DIR
"""
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

NAMESPACE = "urn:tarnwick:module-hierarchy:1"
FIXTURES = ["hierarchy.smv", "names.smv"]


def main():
    tool, data = sys.argv[1], sys.argv[2]
    failures = 0
    for fixture in FIXTURES:
        for suffix in "01":
            for indent in "01":
                run = subprocess.run([tool, "xml", suffix, indent, f"{data}/{fixture}", "lax"],
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
                what = f"{fixture} suffix={suffix} indent={indent}"
                if run.returncode != 0:
                    print(f"{what}: dump failed ({run.returncode}): {run.stderr.decode()}")
                    failures += 1
                    continue
                try:
                    root = ElementTree.fromstring(run.stdout)
                except ElementTree.ParseError as error:
                    print(f"{what}: {error}")
                    failures += 1
                    continue
                if root.tag != f"{{{NAMESPACE}}}SmvHRC":
                    print(f"{what}: root element {root.tag}")
                    failures += 1
                modules = root.findall(f"{{{NAMESPACE}}}Modules/{{{NAMESPACE}}}Module")
                errors = root.findall(f".//{{{NAMESPACE}}}Error")
                if not modules or not errors:
                    print(f"{what}: {len(modules)} modules, {len(errors)} syntax errors")
                    failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
