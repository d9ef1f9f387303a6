#!/usr/bin/python3
"""Checks that names exported from the audition page come back: given a tarnwell document (--json -l with
--names of the exported file) and the exported names.tsv, every named sample of the document has its name, and
its file's name starts with its id, a space and a form of its name.

    names_round_trip.py LIST.json NAMES.tsv
"""
import json
import sys

sys.dont_write_bytecode = True


def main():
    listing, tsv = sys.argv[1], sys.argv[2]
    with open(listing, encoding="utf-8") as f:
        doc = json.load(f)
    wanted = {}
    with open(tsv, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            archive, sample_id, name = line.split("\t")
            wanted[(archive, sample_id)] = name
    found = 0
    for archive in doc["archives"]:
        for s in archive["samples"]:
            name = wanted.get((archive["name"], s["id"]))
            if name is None:
                assert "name" not in s, f"{archive['name']} {s['id']} has a name it was not given: {s['name']}"
                continue
            assert s.get("name") == name, f"{archive['name']} {s['id']}: name {s.get('name')!r}, not {name!r}"
            leaf = s["path"].replace("\\", "/").rsplit("/", 1)[-1]
            assert leaf.startswith(s["id"] + " ") and leaf.endswith(".wav"), f"file {leaf!r} of {s['id']}"
            found += 1
    assert found == len(wanted), f"{len(wanted) - found} names of the file name no sample"
    print(f"{found} names came back")


if __name__ == "__main__":
    main()
