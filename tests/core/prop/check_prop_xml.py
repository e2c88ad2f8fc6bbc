#!/usr/bin/env python3
"""The XML property list parses and holds one property element per stored property, with the
name's special characters and the formula texts back as written.

    check_prop_xml.py PATH_OF_prop_xml_sample
"""
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

NAMESPACE = "{urn:tarnwick:brannoc:properties}"


def main():
    run = subprocess.run([sys.argv[1]], capture_output=True, check=False)
    if run.returncode != 0:
        print("prop_xml_sample: status %d" % run.returncode)
        return 1
    root = ElementTree.fromstring(run.stdout)
    errors = []
    if root.tag != NAMESPACE + "properties":
        errors.append("root element %s" % root.tag)
    props = root.findall(NAMESPACE + "property")
    if len(props) != 7:
        errors.append("%d properties" % len(props))
    names = [p.findtext(NAMESPACE + "name") for p in props]
    if '"a<b&c"' not in names:
        errors.append("names %s" % names)
    statuses = {p.findtext(NAMESPACE + "status") for p in props}
    if statuses != {"TRUE", "FALSE", "NUMBER", "UNCHECKED", "UNKNOWN"}:
        errors.append("statuses %s" % sorted(statuses))
    formulas = [p.findtext(NAMESPACE + "formula").strip() for p in props]
    if "(x < 3 & x > 0)" not in formulas:
        errors.append("formulas %s" % formulas)
    if any(p.findtext(NAMESPACE + "bound") != "-1" for p in props):
        errors.append("a bound other than -1")
    for error in errors:
        print(error)
    print("%d passed, %d failed" % (1 if not errors else 0, 1 if errors else 0))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
