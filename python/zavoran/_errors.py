"""The exceptions of a run that ended in an error stop."""


class StopError(Exception):
    """An error stop of the solver: `message` is the stop's message as one
    line (the last text of the listing), `result` the Result of what was
    computed before the stop (records, listing). `line` and `card` name the
    card the run stopped on (its line in the deck and its text as written;
    0 and "" before the first card), `hint` what is likely wrong with it
    when a common mistake fits (often "")."""

    def __init__(self, message, result, line=0, card="", hint=""):
        super().__init__(f"{message} (deck line {line}: {card!r})" if line else message)
        self.message = message
        self.result = result
        self.line = line
        self.card = card
        self.hint = hint


class CardError(StopError):
    """An error stop about the card itself: one that cannot be read, or a
    mnemonic out of place (a control card before GE, an unknown card, a
    wrong comment card)."""
