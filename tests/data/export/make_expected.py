#!/usr/bin/env python3
"""Writes the expected exports of the fixture documents here, straight from the export
format's tables, independently of the program's own builders. Run it only when the format
itself changes; the tests compare the program's output with these files byte for byte.

The run's facts: user "tester", moment "12/15/2026 9:05:07 PM", product page
"http://www.corvane.example/software_jotwell.html"."""

USER = "tester"
MOMENT = "12/15/2026 9:05:07 PM"
PAGE = "http://www.corvane.example/software_jotwell.html"


def load(path):
    sections, current = {}, None
    for line in open(path, encoding="utf-8").read().replace("\r\n", "\n").split("\n"):
        if not line:
            continue
        if line.startswith("[") and line.endswith("]"):
            current = sections.setdefault(line[1:-1].lower(), {})
        elif current is not None and "=" in line:
            key, value = line.split("=", 1)
            current.setdefault(key.lower(), value)
    return sections


def read(doc, section, key, default=""):
    return doc.get(section.lower(), {}).get(key.lower(), default)


def read_list(doc, section):
    return [read(doc, section, str(i)) for i in range(1, int(read(doc, section, "Count", "0")) + 1)]


def head(doc, title):
    q = '"'
    lines = ["<HTML>", '<HEAD><meta charset="utf-8"><TITLE>' + title + "</TITLE></HEAD>", "<BODY>",
             '<H1 align="center">' + title + "</H1>", '<H2 align="left">Properties:</H2>', "<P>",
             "<b>Title</b>: " + title + "<br>",
             "<b>Author</b>: " + read(doc, "Properties", "Author", USER) + "<br>"]
    for label, key in [("Subject", "Subject"), ("Category", "Category"), ("Sub-Category", "SubCategory")]:
        lines.append("<b>" + label + "</b>: " + read(doc, "Properties", key) + "<br>")
    url = read(doc, "Properties", "AssociatedURL")
    lines.append("<b>Associated URL</b>: <a href=" + q + url + q + ' target="_blank">' + url + "</a><br>")
    for label, key in [("Tags", "Tags"), ("Company", "Company"), ("Created For", "CreatedFor")]:
        lines.append("<b>" + label + "</b>: " + read(doc, "Properties", key) + "<br>")
    mail = read(doc, "Properties", "Email")
    lines.append('<b>E-Mail</b>: <a href="mailto:' + mail + q + ' target="_blank">' + mail + "</a><br>")
    site = read(doc, "Properties", "Website")
    lines.append("<b>Website</b>: <a href=" + q + site + q + ' target="_blank">' + site + "</a><br>")
    lines.append("<b>Notes</b>:<br><PRE>")
    lines += ["\t\t" + item + "<br>" for item in read_list(doc, "Properties_Notes")]
    lines.append("</PRE></P>")
    return lines


def foot():
    return ['<HR width=30% align="center">',
            '<p align="center"><font size=-2>Produced By: <a href="' + PAGE +
            '" target="_blank">Jotwell</a><br>On: ' + MOMENT + "</font></p>",
            "</BODY>", "</HTML>"]


def field_row(label, value):
    return ('<TR><TD valign="top" align="right" style="background:navy;color:white"><b>' + label +
            '</b>:</TD><TD align="left">' + value + "</TD></TR>")


def card(doc, i):
    q = '"'
    r = lambda key: read(doc, i, key)
    lines = ['<HR width=90% align="center">', "<CENTER>",
             '<TABLE width=80% align="center" cellpadding=1 cellspacing=1 border=0>', "<TR>",
             '<TD valign="top" style="background:navy;color:white" valign="top" width=20% align="right"><b>Title</b>:</TD>',
             '<TD valign="top" width=80% align="left"><i><b>' + r("Title") + "</b></i></TD>",
             "</TR>", "<TR>",
             '<TD style="background:navy;color:white" valign="top" align="right"><b>Note Contents<b>:</TD>',
             '<TD valign="top" align="left" align="left" halign="left">', '<P align="left">']
    count = int(read(doc, i, "NoteCount", "0"))
    for n in range(count):
        lines.append(read(doc, i, "NoteLine%d" % n).replace("\t", "&nbsp;&nbsp;&nbsp;&nbsp;") + "<BR>")
    lines += ["</P>", "</TD>", "</TR>",
              field_row("Comments", r("Comment")), field_row("Subject", r("Subject")),
              field_row("Category", r("Category")), field_row("Sub-Category", r("SubCategory"))]
    url = r("URL")
    lines.append(field_row("Associated URL", "<a href=" + q + url + q + ' target="_blank">' + url + "</a>"))
    path = r("AssociatedFile")
    cut = max(path.rfind("\\"), path.rfind("/"), path.rfind(":"))
    name = path[cut + 1:]
    lines.append(field_row("Associated File", '<a href="FILE://' + path + q + ' target="_blank">' + name + "</a>"))
    lines.append(field_row("Tags", r("Tags")))
    meta = int(read(doc, i, "MetaCount", "0"))
    if meta > 0:
        lines += ['<TR><TD valign="top" align="right" style="background:navy;color:white"><b>Meta Data</b>:</TD>',
                  "<CENTER>", '<TABLE align="center" width=80% cellspacing=2 cellpadding=2 border=0>', "<TR>",
                  '<TH valign="top" width=30% align="left" style="background:navy;color:white"><b>Variable</b></TH>',
                  '<TH valign="top" width=70% align="left" style="background:navy;color:white"><b>Contents</b></TH>',
                  "</TR>"]
        for n in range(meta):
            lines += ["<TR>", '<TD valign="top" align="left"><b>' + r("VarName%d" % n) + "</b></TD>",
                      '<TD valign="top" align="left"><i>' + r("VarContents%d" % n) + "</i></TD>", "</TR>"]
        lines += ["</TABLE>", "</CENTER>", "</TR></TR>"]
    lines.append("</TABLE>")
    return lines


def summary_rows(doc, ids):
    lines = ['<HR width=100% align="center">', "<TABLE width=100% cellpadding=2 cellspacing=0 border=1>", "\t<TR>"]
    for width, label in [("width=20%", "Title"), ("wdith=10%", "Subject"), ("width=10%", "Category"),
                         ("width=10%", "Sub-Category"), ("width=20%", "Remark"), ("width=30%", "Comment")]:
        lines.append('\t\t<TH style="background:navy;color:white" valign="top" ' + width + "><B>" + label + "</B></TH>")
    lines.append("\t</TR>")
    for i in ids:
        lines.append("\t<TR>")
        u = read(doc, i, "URL", "http://")
        if u != "http://":
            lines.append('\t\t<TD><A href="' + u + '" target="_blank">' + read(doc, i, "Title") + "</a></TD>")
        else:
            lines.append("\t\t<TD>" + read(doc, i, "Title") + "</TD>")
        for key in ["Subject", "Category", "SubCategory", "Remarks", "Comment"]:
            lines.append("\t\t<TD>" + read(doc, i, key) + "</TD>")
        lines.append("\t</TR>")
    lines.append("</TABLE>")
    return lines


def url_lines(doc, ids):
    lines = []
    for i in ids:
        if read(doc, i, "URL", "http://").lower() == "http://":
            continue
        if "".join(c for c in read(doc, i, "URL") if ord(c) >= 33) == "":
            continue
        lines.append(read(doc, i, "URL"))
    return lines


def save(path, lines):
    open(path, "wb").write("".join(line + "\r\n" for line in lines).encode("utf-8"))


for name in ["notes", "properties"]:
    doc = load(name + ".Jotwell")
    title = read(doc, "Properties", "Title", name)
    ids = read_list(doc, "Content")
    cards = head(doc, title)
    for i in ids:
        cards += card(doc, i)
    save(name + ".cards.html", cards + foot())
    save(name + ".summary.html", head(doc, title) + summary_rows(doc, ids) + foot())
    save(name + ".urls.txt", url_lines(doc, ids))
