#!/usr/bin/env python3
"""Data for the search's shape benchmarks, deterministic for its arguments.

  search_shapes.py dict SHAPE N FROM TO     N keyword pairs of SHAPE
  search_shapes.py text SHAPE N SIZE OUT    a text of about SIZE bytes in
                                            which one word in five is a
                                            keyword of the N-pair
                                            dictionary, drawn evenly
  search_shapes.py bytes SIZE FROM TO       keywords of random bytes (no
                                            line end, NUL or 0x1A), SIZE
                                            bytes in all
  search_shapes.py nested DEPTH FROM TO     the keywords a, a a, ... DEPTH deep
  search_shapes.py lines WORDS SIZE OUT     lines of WORDS words `a`

SHAPE is letters (keywords begin with a letter), five (each begins with one
of { @ # $ .) or sixteen (with one of sixteen punctuation bytes).
"""
import random
import sys

STARTERS = {"letters": "", "five": "{@#$.", "sixteen": "{@#$.!%&*+-/:;<="}


def words(count, seed):
    rng = random.Random(seed)
    seen = set()
    out = []
    while len(out) < count:
        w = "".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(3, 9)))
        if w not in seen:
            seen.add(w)
            out.append(w)
    return out


def keywords(shape, n):
    # The first n of the 100,000 of a shape, so that a smaller dictionary's
    # keywords are those of every larger one.
    base = words(n, 1)
    starters = STARTERS[shape]
    out = []
    for i, w in enumerate(base):
        if i % 10 == 3:
            w += " " + base[(i * 7 + 1) % len(base)]
        if starters:
            w = starters[i % len(starters)] + w
        out.append(w)
    return out


def write_pairs(from_name, to_name, kws):
    with open(from_name, "wb") as f:
        f.write(b"".join(k + b"\n" for k in kws))
    with open(to_name, "wb") as t:
        t.write(b"".join(b"R" + k.upper() + b"\n" for k in kws))


def main(argv):
    kind = argv[1]
    if kind == "dict":
        write_pairs(argv[4], argv[5], [k.encode() for k in keywords(argv[2], int(argv[3]))])
    elif kind == "text":
        kws = keywords(argv[2], int(argv[3]))
        others = words(200000, 2)[100000:]
        rng = random.Random(3)
        size = int(argv[4])
        parts = []
        total = 0
        n = 0
        while total < size:
            w = kws[rng.randrange(len(kws))] if rng.randrange(5) == 0 else others[rng.randrange(len(others))]
            if rng.randrange(20) == 0:
                w = w.capitalize()
            n += 1
            w += "\n" if n % 12 == 0 else (", " if rng.randrange(10) == 0 else " ")
            parts.append(w)
            total += len(w)
        with open(argv[5], "w") as f:
            f.write("".join(parts))
    elif kind == "bytes":
        rng = random.Random(4)
        allowed = bytes(b for b in range(256) if b not in (0, 10, 13, 0x1A))
        size = int(argv[2])
        kws = []
        total = 0
        while total < size:
            k = bytes(rng.choice(allowed) for _ in range(rng.randint(4, 12)))
            kws.append(k)
            total += len(k) + 1
        write_pairs(argv[3], argv[4], kws)
    elif kind == "nested":
        depth = int(argv[2])
        write_pairs(argv[3], argv[4], [b" ".join([b"a"] * d) for d in range(1, depth + 1)])
    elif kind == "lines":
        line = " ".join(["a"] * int(argv[2])) + "\n"
        with open(argv[4], "w") as f:
            f.write(line * (int(argv[3]) // len(line) + 1))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
