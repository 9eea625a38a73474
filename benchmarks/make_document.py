#!/usr/bin/env python3
"""Writes a large Jotwell document of realistic notes, the same bytes for the same arguments.

    make_document.py --notes 100000 --order shuffled --out /tmp/s100k.Jotwell

--notes N         how many notes (default 10000)
--order file      Content lists the notes in the order their sections stand (a new document)
--order shuffled  Content lists them in a random order (a list sorted by hand, then saved)
--forms K         the first K notes are pinned: listed in NoteForms, each with a Form_ place
--seed S          another seed, another document of the same shape (default 1)

The layout is the program's own: UTF-8 without a byte-order mark, CR LF after every line, an
empty line after every section, Content right after the first note (as a document that grew
note by note has it).
"""
import argparse
import random

VOCABULARY = ("agenda backup budget call café deadline draft email garden idea invoice list "
              "meeting naïve phone project recipe release report review server straße todo "
              "travel ünïcode weekend reading music ticket plan").split()
TAG_NAMES = ("WORK HOME IDEAS TODO URGENT RECIPE TRAVEL FINANCE READING MUSIC ART CODE LINUX "
             "HEALTH FAMILY").split()
COLOURS = ("clWhite clBlack clGray clYellow clSkyBlue clCream clNavy clMoneyGreen $00464646 "
           "$00A0FFFF").split()
FACES = ("DejaVu Sans", "Liberation Serif", "Courier New", "Times New Roman")


class Notes:
    def __init__(self, seed):
        self.rng = random.Random(seed)

    def phrase(self, fewest, most):
        return " ".join(self.rng.choice(VOCABULARY)
                        for _ in range(self.rng.randint(fewest, most)))

    def note_id(self):
        digits = "%032X" % self.rng.getrandbits(128)
        return "{%s-%s-4%s-A%s-%s}" % (digits[:8], digits[8:12], digits[13:16], digits[17:20],
                                       digits[20:])

    def note(self, number):
        """The lines of note number `number`: every key the editor writes."""
        rng = self.rng
        body = [self.phrase(3, 14) for _ in range(rng.randint(0, 8))]
        if rng.random() < 0.1:
            body.append("a body line with key=value in it")
        extras = [(f"Field{k}", self.phrase(1, 4)) for k in range(rng.choice((0, 0, 0, 1, 2, 3)))]
        day, month = 1 + number % 28, 1 + number % 12
        clock = "%02d:%02d:%02d" % (number % 24, number % 60, (number * 7) % 60)
        lines = [f"Title={self.phrase(1, 5).capitalize()} {number}", f"NoteCount={len(body)}"]
        lines += [f"NoteLine{k}={text}" for k, text in enumerate(body)]
        lines += [
            f"Subject={self.phrase(0, 3)}",
            "Category=" + rng.choice(("Work", "Home", "Misc", "")),
            "SubCategory=" + rng.choice(("Notes", "Links", "")),
            "Tags=" + ",".join(rng.sample(TAG_NAMES, rng.randint(0, 3))),
            "Fore=" + rng.choice(COLOURS),
            "Back=" + rng.choice(COLOURS),
            "FontName=" + rng.choice(FACES),
            "URL=" + rng.choice(("http://", f"https://example.org/notes/{number}", "")),
            "AssociatedFile=" + rng.choice(("", f"/home/user/papers/file{number}.txt")),
            f"CreatedDate={day}/{month}/2026",
            f"ModifiedDate={day}/{month}/2026",
            f"CreatedTime={clock}",
            f"ModifiedTime={clock}",
            f"Comment={self.phrase(0, 4)}",
            f"Remarks={self.phrase(0, 4)}",
            "Keywords=" + ",".join(self.phrase(1, 1) for _ in range(rng.randint(0, 3))),
            f"MetaCount={len(extras)}",
        ]
        for k, (name, value) in enumerate(extras):
            lines += [f"VarName{k}={name}", f"VarContents{k}={value}"]
        return lines


def numbered(items):
    return [f"Count={len(items)}"] + [f"{k}={item}" for k, item in enumerate(items, 1)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--notes", type=int, default=10000)
    parser.add_argument("--order", choices=("file", "shuffled"), default="file")
    parser.add_argument("--forms", type=int, default=0)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    notes = Notes(args.seed)
    ids = [notes.note_id() for _ in range(args.notes)]
    listed = list(ids)
    if args.order == "shuffled":
        notes.rng.shuffle(listed)
    pinned = ids[:max(0, args.forms)]

    sections = [
        ("Options", ["DefaultForeColor=clWhite", "DefaultBackColor=clGray",
                     "FontName=Times New Roman", "DoBackup=1", "DoNotifier=1", "Initials=Bg"]),
        ("NoteForms", numbered(pinned)),
    ]
    for number, note_id in enumerate(ids):
        sections.append((note_id, notes.note(number)))
        if number == 0:
            sections.append(("Content", numbered(listed)))
    for k, note_id in enumerate(pinned):
        sections.append(("Form_" + note_id,
                         [f"Top={40 + 30 * k}", f"Left={60 + 30 * k}", f"StayOnTop={k % 2}"]))
    sections.append(("Properties", ["Title=Benchmark notes", "Author=bench", "Tags=WORK,HOME"]))

    with open(args.out, "w", encoding="utf-8", newline="") as out:
        for name, lines in sections:
            out.write(f"[{name}]\r\n")
            out.writelines(line + "\r\n" for line in lines)
            out.write("\r\n")


if __name__ == "__main__":
    main()
