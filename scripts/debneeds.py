#!/usr/bin/python3
"""For each PACKAGE given, prints a line "PACKAGE: PACKAGE DEP..." of the
packages that must be unpacked beside it for its programs to run on this
machine: the package itself and every dependency (Depends and Pre-Depends,
and theirs in turn) that the machine has not installed. apt-cache is asked
once for each level of dependencies of all the packages together.

A dependency is met where the package, or one of its alternatives, is
installed or provided by an installed package. An unmet one is taken as apt
would take it: the first alternative that is a real package (a virtual one by
its first provider). What an installed package needs is installed already.
"""
import subprocess
import sys


def installed_names():
    out = subprocess.run(["dpkg-query", "-W", "-f", "${Package}\t${Status}\t${Provides}\n"],
                         capture_output=True, text=True, check=True).stdout
    names = set()
    for line in out.splitlines():
        parts = line.split("\t")
        if len(parts) < 2 or not parts[1].endswith(" installed"):
            continue
        names.add(parts[0])
        if len(parts) > 2:
            for p in parts[2].split(","):
                p = p.strip().split(" ", 1)[0]
                if p:
                    names.add(p)
    return names


def depends(pkgs):
    """{pkg: [[alternative, ...], ...]} of each package's Depends and
    Pre-Depends, asked in one call; a virtual alternative is given as
    [name, [providers]], a real one as [name, None]."""
    r = subprocess.run(["apt-cache", "depends", "--no-recommends", "--no-suggests", "--no-conflicts",
                        "--no-breaks", "--no-replaces", "--no-enhances"] + pkgs,
                       capture_output=True, text=True)
    if r.returncode != 0:
        raise SystemExit("debneeds: apt-cache: " + r.stderr.strip())
    out, groups, current, last = {}, None, [], None
    for line in r.stdout.splitlines():
        if not line.startswith(" "):  # the next package's block
            groups = out.setdefault(line.strip(), [])
            current, last = [], None
            continue
        if line.startswith("    "):  # a provider of the virtual package above
            if last is not None and isinstance(last[1], list):
                last[1].append(line.strip())
            continue
        text = line.strip()
        orred = text.startswith("|")
        kind, _, name = text.lstrip("|").partition(": ")
        if kind not in ("Depends", "PreDepends"):
            continue
        name = name.split(":", 1)[0]  # libc6:any
        alt = [name[1:-1], []] if name.startswith("<") else [name, None]
        current.append(alt)
        last = alt
        if not orred:
            groups.append(current)
            current = []
    for pkg in pkgs:
        if pkg not in out:
            raise SystemExit("debneeds: apt-cache knows no package %s" % pkg)
    return out


def main():
    have = installed_names()
    roots = list(dict.fromkeys(sys.argv[1:]))
    unmet = {}  # package -> the packages it needs that the machine lacks
    level = roots
    while level:
        for pkg, groups in depends(level).items():
            chosen = unmet.setdefault(pkg, [])
            for group in groups:
                if any(name in have for name, _ in group):
                    continue
                for name, providers in group:
                    if providers is None or providers:
                        chosen.append(name if providers is None else providers[0])
                        break
        level = list(dict.fromkeys(d for deps in unmet.values() for d in deps if d not in unmet))
    for root in roots:
        need, queue = [], [root]
        while queue:
            pkg = queue.pop(0)
            if pkg not in need:
                need.append(pkg)
                queue += unmet[pkg]
        print("%s: %s" % (root, " ".join(need)))


if __name__ == "__main__":
    main()
