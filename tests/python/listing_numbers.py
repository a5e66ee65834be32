"""Reading the numbers of the listing's tables back, and checking a value
against a printed number to the digits printed."""

import re

NUMBER = re.compile(r"-?\d+\.\d*(?:E[+-]\d+)?|-?\d+")


def agrees(printed, value):
    """value rounds to the printed text: within half a unit of its last digit."""
    mantissa, _, exponent = printed.partition("E")
    decimals = len(mantissa.split(".")[1]) if "." in mantissa else 0
    unit = 10.0 ** (int(exponent or 0) - decimals)
    return abs(float(printed) - value) <= 0.5 * unit * (1 + 1e-9) + 1e-300


def table_rows(listing, heading, skip):
    """The number rows of every table under `heading`: the lines after the
    heading line and `skip` more lines, up to the first blank line or the
    first line of another kind (another count of numbers)."""
    lines = listing.split("\r\n")
    tables = []
    for i, line in enumerate(lines):
        if heading not in line:
            continue
        rows = []
        for row in lines[i + 1 + skip :]:
            numbers = NUMBER.findall(row)
            if not row.strip() or (rows and len(numbers) != len(rows[0])):
                break
            rows.append(numbers)
        tables.append(rows)
    return tables
