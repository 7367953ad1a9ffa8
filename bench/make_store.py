#!/usr/bin/env python3
"""Writes a sessions.json of COUNT conversations of MESSAGES messages each, laid out as the
store writes it, for the history benchmark: make_store.py DIR COUNT [MESSAGES]."""
import json
import os
import random
import sys

WORDS = ("the build fails on the second target after the refactor of the parser so I moved "
         "the check into the loader and added a test for empty input 配置 文件 错误 修复").split()


def text(rng, words):
    return " ".join(rng.choice(WORDS) for _ in range(words))


def record(rng, n, messages):
    stamp = f"2025-{1 + n % 12:02d}-{1 + n % 28:02d}T{n % 24:02d}:{n % 60:02d}:{(n * 7) % 60:02d}.{n % 999999:06d}"
    entries = []
    for i in range(messages):
        if i % 2 == 0:
            entries.append({"role": "ai", "text": text(rng, 95), "timestamp": stamp})
        else:
            entries.append({"role": "user", "text": text(rng, 25), "timestamp": stamp, "image_count": 0})
    return {
        "id": f"{n:08x}",
        "timestamp": stamp,
        "project_directory": "/home/user/project",
        "summary": entries[-2]["text"] if messages > 1 else text(rng, 95),
        "auto_title": text(rng, 4),
        "title_source": "user",
        "messages": entries,
        "feedback": entries[-1]["text"] if messages else None,
        "image_count": 0,
        "images_meta": [],
        "status": "completed",
        "completed_at": stamp,
    }


def main():
    directory, count = sys.argv[1], int(sys.argv[2])
    messages = int(sys.argv[3]) if len(sys.argv) > 3 else 20
    rng = random.Random(count)
    os.makedirs(directory, mode=0o700, exist_ok=True)
    records = [record(rng, n, messages) for n in range(count)]
    path = os.path.join(directory, "sessions.json")
    with open(path, "w", encoding="utf-8") as out:
        out.write(json.dumps(records, indent=2, ensure_ascii=False) if records else "[]")
    os.chmod(path, 0o600)


if __name__ == "__main__":
    main()
