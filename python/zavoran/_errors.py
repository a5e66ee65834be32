"""The exceptions of a run that ended in an error stop."""


class StopError(Exception):
    """An error stop of the solver: `message` is the stop's message as one
    line (the last text of the listing), `result` the Result of what was
    computed before the stop (records, listing)."""

    def __init__(self, message, result):
        super().__init__(message)
        self.message = message
        self.result = result


class CardError(StopError):
    """An error stop about a card: one that cannot be read, or a mnemonic
    out of place (a control card before GE, an unknown card). `line` is the
    card's number in the deck (1 the first; its line number), `card` its
    text as read (upper-cased)."""

    def __init__(self, message, result, line, card):
        super().__init__(f"{message} (deck line {line}: {card!r})", result)
        self.message = message
        self.line = line
        self.card = card
