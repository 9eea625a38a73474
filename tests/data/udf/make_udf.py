#!/usr/bin/env python3
"""Writes the fixtures of the update-definition tests: the document whose notes become
release notes, and the files an export of it must give byte for byte, laid out by hand from
the format (sections Header, ReleaseNotes, MOTD; "=" lines as long as the text in UTF-8
bytes). Run it only when the format itself changes."""

HEADER = [("Version", "1.2.3.4"), ("EXEFilename", "/opt/app/app.exe"),
          ("URL", "https://example.org/app.zip"), ("AppURL", "https://example.org/app"),
          ("ReleaseDate", "12/15/2026 9:05:07 PM")]

DOCUMENT = """[Content]
Count=3
1={F}
2={G}
3={H}

[{F}]
Title=Fix
NoteCount=3
NoteLine0=
NoteLine1=line one
NoteLine2=line two  

[{G}]
Title=\u00dcberblick
NoteCount=5
NoteLine0=   
NoteLine1=  first\t
NoteLine2=\tinner  
NoteLine3=last  
NoteLine4= 

[{H}]
Tags=no title, no body

"""

# The blocks of the three notes, in list order.
BLOCKS = ["Fix", "===", "", "line one", "line two", "",
          "\u00dcberblick", "==========", "", "first\t", "\tinner  ", "last", "",
          "", "", "", ""]


def udf(items):
    lines = ["[Header]"] + ["%s=%s" % kv for kv in HEADER] + [""]
    lines += ["[ReleaseNotes]", "Count=%d" % len(items)]
    lines += ["%d=%s" % (i + 1, item) for i, item in enumerate(items)] + [""]
    lines += ["[MOTD]", "Count=0", ""]
    return "".join(line + "\r\n" for line in lines).encode("utf-8")


def main():
    open("release.Jotwell", "wb").write(DOCUMENT.replace("\n", "\r\n").encode("utf-8"))
    header = ["Release 2", "Changes:"]
    open("two-line-header.corvaneUDF", "wb").write(
        udf(header + ["=" * 9, "", ""] + BLOCKS))
    open("empty-header.corvaneUDF", "wb").write(udf(["", "", ""] + BLOCKS))


main()
