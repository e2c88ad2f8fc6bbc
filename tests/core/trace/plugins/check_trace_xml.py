#!/usr/bin/env python3
"""The library's XML trace printers write what an XML parser reads back: the sample trace's
names, values and description hold <, &, " and the like.

    check_trace_xml.py PATH_OF_trace_xml_sample
"""
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

STATE = 's<&"t'
FROZEN = "f&r z"
INPUT = 'i"n<'
ODD = "v<1&\"q'>"

EXPECTED = {
    ("state", "1"): [(FROZEN, "TRUE"), (STATE, ODD + ", plain")],
    ("input", "2"): [(INPUT, "FALSE")],
    ("state", "2"): [(FROZEN, "TRUE"), (STATE, ODD)],
}


def check(tool, plugin):
    run = subprocess.run([tool, plugin], capture_output=True, check=False)
    if run.returncode != 0:
        return ["plugin %s: status %d, %s" % (plugin, run.returncode, run.stderr.decode())]
    text = run.stdout.decode("utf-8")
    if plugin == "4" and not text.startswith('<?xml version="1.0" encoding="UTF-8"?>\n'):
        return ["plugin 4: no XML declaration"]
    try:
        root = ElementTree.fromstring(text)
    except ElementTree.ParseError as error:
        return ["plugin %s: %s\n%s" % (plugin, error, text)]
    problems = []
    if root.tag != "counter-example" or root.get("type") != "0":
        problems.append("plugin %s: root %s type %s" % (plugin, root.tag, root.get("type")))
    if root.get("desc") != "a <\"&'> description":
        problems.append("plugin %s: description %r" % (plugin, root.get("desc")))
    found = {}
    for node in root.findall("node"):
        for element in node:
            found[(element.tag, element.get("id"))] = [
                (value.get("variable"), value.text) for value in element.findall("value")
            ]
    if found != EXPECTED:
        problems.append("plugin %s: values %r" % (plugin, found))
    loops = root.find("loops")
    if loops is None or loops.text.strip() != "":
        problems.append("plugin %s: loops %r" % (plugin, loops))
    return problems


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    problems = check(sys.argv[1], "4") + check(sys.argv[1], "6")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
