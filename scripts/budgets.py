"""The performance budgets of docs/performance.md, for the benchmark reports."""
import os
import re

_PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "docs", "performance.md")
_ROW = re.compile(r"^\|\s*([a-z0-9_]+)\s*\|\s*(.*?)\s*\|\s*(<=|>=)\s*([0-9.]+)\s*\|\s*(\S+)\s*\|$")


def load(path=_PATH):
    """{key: (figure, "<=" or ">=", limit, unit)} from the tables of the budget file."""
    budgets = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = _ROW.match(line.strip())
            if m:
                key, figure, sense, limit, unit = m.groups()
                budgets[key] = (figure, sense, float(limit), unit)
    return budgets


def get(budgets, key):
    """One budget; a key the file does not hold stops the report instead of inventing a limit."""
    if key not in budgets:
        raise SystemExit(f"docs/performance.md has no budget '{key}'")
    return budgets[key]


def held(value, sense, limit):
    return value <= limit if sense == "<=" else value >= limit
