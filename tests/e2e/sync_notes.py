#!/usr/bin/python3
"""The notebook's files as the three-machine sync test looks at them, and the programs
besides Jotwell that change them.

    sync_notes.py make DOC COUNT
        a document of COUNT notes titled "seed 1" ... (about 330 bytes a note)
    sync_notes.py count DOC
        how many complete notes it holds (see complete_notes)
    sync_notes.py verify DOC EXPECTED CHANGED_TWICE
        every title EXPECTED lists (a file, one a line) is a complete note exactly once; each
        title CHANGED_TWICE lists has besides exactly one "(conflict) " note; no other
        "(conflict) " note, no title twice, every listed id has its section and every note
        section is listed. Prints what is wrong and fails, else prints the note count.
    sync_notes.py titles DOC
        the titles of its complete notes, one a line
    sync_notes.py holds DOC TITLES
        every title TITLES lists is a complete note exactly once, and every listed id has its
        section; other notes may be there besides
    sync_notes.py stamp DOC TITLE
        the note's CreatedDate and CreatedTime, one a line
    sync_notes.py edit DOC TITLE TEXT
        another program (an editor) gives the note a new first body line; it writes a
        temporary file and renames it over the document
    sync_notes.py write-slowly DOC PREFIX COUNT STALL STATE
        the slow writer: reads DOC, opens it for writing with truncation and writes it as it
        stood plus COUNT notes of its own ("PREFIX 1" ...) listed in Content, in 64 KiB chunks
        through one descriptor; at about 30 % it writes STATE/stalled and waits until
        STATE/go exists and at least STALL seconds have passed; then finishes, and before it
        closes the file writes STATE/done: "intact" when the path still names the file it
        wrote, at the size it wrote, else "replaced"
    sync_notes.py watch-box BOX STATE
        follows the black-box copy BOX until STATE/stop exists: every version of it that
        appears is read (each arrives by a rename, whole); writes STATE/ready once watching,
        and at the end STATE/box: the fewest complete notes any version held, the count of
        the last one and how many versions were seen

A complete note is one that Content lists, whose section holds a Title and its whole body
(NoteCount and that many NoteLine keys). A file cut short loses its unfinished last line.
"""
import ctypes
import os
import select
import sys
import time
import uuid

CRLF = b"\r\n"


def parse(data):
    """Sections in file order: [(name, [(key, value)])]; the first of a name wins."""
    lines = data.split(b"\n")
    if not data.endswith(b"\n"):
        lines = lines[:-1]  # cut short: the last line is unfinished
    sections, seen, current = [], set(), None
    for raw in lines:
        line = raw.rstrip(b"\r").decode("utf-8", "replace")
        if line.startswith("[") and line.endswith("]"):
            name = line[1:-1]
            if name.lower() in seen:
                current = []  # a second section of a name is not read
            else:
                seen.add(name.lower())
                current = []
                sections.append((name, current))
        elif current is not None and "=" in line:
            key, value = line.split("=", 1)
            current.append((key, value))
    return sections


def keys_of(pairs):
    result = {}
    for key, value in pairs:
        result.setdefault(key.lower(), value)
    return result


class Notebook:
    def __init__(self, data):
        self.sections = {name.lower(): keys_of(pairs) for name, pairs in parse(data)}
        content = self.sections.get("content", {})
        try:
            count = int(content.get("count", "0"))
        except ValueError:
            count = 0
        self.listed = [content.get(str(i), "") for i in range(1, count + 1)]

    def complete(self, note_id):
        keys = self.sections.get(note_id.lower())
        if not keys or not keys.get("title"):
            return False
        try:
            lines = int(keys.get("notecount", ""))
        except ValueError:
            return False
        return all("noteline%d" % i in keys for i in range(lines))

    def complete_notes(self):
        return [i for i in self.listed if self.complete(i)]

    def title(self, note_id):
        return self.sections[note_id.lower()]["title"]

    def note_sections(self):
        """Sections that look like notes: anything with a Title that is no list."""
        return [name for name, keys in self.sections.items()
                if "title" in keys and name not in ("options", "properties", "content")]


def load(path):
    with open(path, "rb") as f:
        return Notebook(f.read())


def note_lines(note_id, title, body):
    lines = ["[%s]" % note_id, "Title=" + title, "NoteCount=%d" % len(body)]
    lines += ["NoteLine%d=%s" % (i, line) for i, line in enumerate(body)]
    return CRLF.join(s.encode() for s in lines) + CRLF + CRLF


def make(path, count):
    ids = ["{%s}" % str(uuid.UUID(int=n + 1)).upper() for n in range(count)]
    out = [b"[Options]\r\nDoNotifier=0\r\nDoBackup=0\r\n\r\n[Content]\r\n",
           b"Count=%d\r\n" % count]
    out += [b"%d=%s\r\n" % (n + 1, i.encode()) for n, i in enumerate(ids)]
    out.append(CRLF)
    for n, note_id in enumerate(ids):
        body = ["a note that came with the notebook, number %d, long enough to weigh" % (n + 1),
                "a second line of it, for the size of a real note with a few words more",
                "and a third: the quick brown fox jumps over the lazy dog %d" % (n + 1)]
        out.append(note_lines(note_id, "seed %d" % (n + 1), body))
    with open(path, "wb") as f:
        f.write(b"".join(out))


def with_notes(data, notes):
    """The document's bytes with the notes (id, title, body) added to Content and appended."""
    lines = data.split(CRLF)
    start = next(n for n, line in enumerate(lines) if line.strip().lower() == b"[content]")
    end = start + 1
    while end < len(lines) and not lines[end].startswith(b"["):
        end += 1
    while end > start + 1 and lines[end - 1].strip() == b"":
        end -= 1
    count = 0
    for n in range(start + 1, end):
        key, _, value = lines[n].partition(b"=")
        if key.strip().lower() == b"count":
            count = int(value)
            lines[n] = b"Count=%d" % (count + len(notes))
    added = [b"%d=%s" % (count + k + 1, note_id.encode()) for k, (note_id, _, _) in
             enumerate(notes)]
    lines[end:end] = added
    text = CRLF.join(lines)
    if not text.endswith(CRLF + CRLF):
        text = text.rstrip(CRLF) + CRLF + CRLF
    return text + b"".join(note_lines(*note) for note in notes)


def write_slowly(path, prefix, count, stall, state):
    with open(path, "rb") as f:
        old = f.read()
    notes = [("{%s}" % str(uuid.uuid4()).upper(), "%s %d" % (prefix, k + 1),
              ["written by another program, note %d of %d" % (k + 1, count)])
             for k in range(count)]
    new = with_notes(old, notes)
    chunk = 64 * 1024
    stall_at = max(1, round(len(new) * 0.3 / chunk)) * chunk
    fd = os.open(path, os.O_WRONLY | os.O_TRUNC | os.O_CREAT, 0o644)
    mine = os.fstat(fd).st_ino
    written = 0
    while written < len(new):
        if written == stall_at and written < len(new):
            mark(state, "stalled", "%d of %d bytes\n" % (written, len(new)))
            since = time.monotonic()
            while (time.monotonic() - since < stall or
                   not os.path.exists(os.path.join(state, "go"))):
                if time.monotonic() - since > 300:
                    break  # the test that drives it is gone
                time.sleep(0.05)
        written += os.write(fd, new[written:min(written + chunk, len(new))])
    try:
        there = os.stat(path)
        intact = there.st_ino == mine and there.st_size == len(new)
    except OSError:
        intact = False
    mark(state, "done", "intact\n" if intact else "replaced\n")
    os.close(fd)


def mark(state, name, text):
    temp = os.path.join(state, "." + name)
    with open(temp, "w") as f:
        f.write(text)
    os.rename(temp, os.path.join(state, name))


IN_CLOSE_WRITE, IN_MOVED_TO, IN_CREATE = 0x8, 0x80, 0x100


def watch_box(box, state):
    libc = ctypes.CDLL("libc.so.6", use_errno=True)
    folder = os.path.dirname(box)
    os.makedirs(folder, exist_ok=True)
    fd = libc.inotify_init1(os.O_NONBLOCK)
    if fd < 0 or libc.inotify_add_watch(fd, folder.encode(),
                                        IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE) < 0:
        sys.exit("inotify: %s" % os.strerror(ctypes.get_errno()))
    fewest, last, versions, seen = None, None, 0, None

    def look():
        nonlocal fewest, last, versions, seen
        try:
            with open(box, "rb") as f:
                stat = os.fstat(f.fileno())
                key = (stat.st_ino, stat.st_size, stat.st_mtime_ns)
                if key == seen:
                    return
                data = f.read()
        except OSError:
            return  # between its removal and the new copy
        seen = key
        versions += 1
        last = len(Notebook(data).complete_notes())
        fewest = last if fewest is None else min(fewest, last)

    look()
    mark(state, "ready", "")
    while not os.path.exists(os.path.join(state, "stop")):
        ready, _, _ = select.select([fd], [], [], 0.1)
        if ready:
            try:
                os.read(fd, 65536)
            except BlockingIOError:
                pass
        look()
    look()
    mark(state, "box", "%s %s %d\n" % (fewest, last, versions))


def verify(path, expected_file, twice_file):
    book = load(path)
    wrong = []

    def titles_of(name):
        with open(name) as f:
            return [line.rstrip("\n") for line in f if line.strip()]

    expected, twice = titles_of(expected_file), set(titles_of(twice_file))
    listed_lower = [i.lower() for i in book.listed]
    for note_id in book.listed:
        if not book.complete(note_id):
            wrong.append("%s is listed but not whole in the file" % note_id)
    if len(set(listed_lower)) != len(listed_lower):
        wrong.append("an id is listed twice")
    for name in book.note_sections():
        if name not in listed_lower:
            wrong.append("the note section %s is not listed" % name)
    count = {}
    for note_id in book.complete_notes():
        count[book.title(note_id)] = count.get(book.title(note_id), 0) + 1
    for title in expected:
        if count.get(title, 0) != 1:
            wrong.append("\"%s\" is there %d times" % (title, count.get(title, 0)))
        conflicts = count.get("(conflict) " + title, 0)
        if conflicts != (1 if title in twice else 0):
            wrong.append("\"(conflict) %s\" is there %d times" % (title, conflicts))
    known = set(expected) | {"(conflict) " + t for t in expected}
    for title, n in count.items():
        if title not in known:
            wrong.append("\"%s\" was not expected (%d times)" % (title, n))
    for line in wrong[:20]:
        print(line)
    if len(wrong) > 20:
        print("... and %d more" % (len(wrong) - 20))
    if not wrong:
        print(len(book.complete_notes()))
    return not wrong


def holds(path, titles_file):
    book = load(path)
    with open(titles_file) as f:
        wanted = [line.rstrip("\n") for line in f if line.strip()]
    count = {}
    for note_id in book.complete_notes():
        count[book.title(note_id)] = count.get(book.title(note_id), 0) + 1
    wrong = ["%s is listed but not whole in the file" % i for i in book.listed
             if not book.complete(i)]
    wrong += ["\"%s\" is there %d times" % (t, count.get(t, 0)) for t in wanted
              if count.get(t, 0) != 1]
    for line in wrong[:20]:
        print(line)
    return not wrong


def find(book, title):
    return next(i for i in book.complete_notes() if book.title(i) == title)


def edit(path, title, text):
    with open(path, "rb") as f:
        data = f.read()
    note_id = find(Notebook(data), title)
    out, inside = [], False
    for line in data.split(CRLF):
        if line.startswith(b"["):
            inside = line.decode("utf-8", "replace")[1:-1].lower() == note_id.lower()
        elif inside and line.lower().startswith(b"noteline0="):
            line = b"NoteLine0=" + text.encode()
        out.append(line)
    temp = path + ".edit~"
    with open(temp, "wb") as f:
        f.write(CRLF.join(out))
    os.rename(temp, path)


def main(argv):
    command = argv[1]
    if command == "make":
        make(argv[2], int(argv[3]))
    elif command == "count":
        print(len(load(argv[2]).complete_notes()))
    elif command == "verify":
        return 0 if verify(*argv[2:5]) else 1
    elif command == "titles":
        book = load(argv[2])
        for note_id in book.complete_notes():
            print(book.title(note_id))
    elif command == "holds":
        return 0 if holds(argv[2], argv[3]) else 1
    elif command == "stamp":
        book = load(argv[2])
        keys = book.sections[find(book, argv[3]).lower()]
        print(keys.get("createddate", ""))
        print(keys.get("createdtime", ""))
    elif command == "edit":
        edit(*argv[2:5])
    elif command == "write-slowly":
        write_slowly(argv[2], argv[3], int(argv[4]), float(argv[5]), argv[6])
    elif command == "watch-box":
        watch_box(argv[2], argv[3])
    else:
        sys.exit("unknown command " + command)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
