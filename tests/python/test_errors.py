"""Error stops raise StopError with the partial results; a card that stops
the run raises CardError with its line and text; bad arguments raise
TypeError or ValueError before anything runs."""

import numpy as np
import pytest

import zavoran

DIPOLE = "CE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\n"


@pytest.mark.parametrize(
    "deck,line,card,message",
    [
        (DIPOLE + "GE 0\nFR 0 1 0 0 29x9.8\nEN\n", 4, "FR 0 1 0 0 29x9.8", "CARD ERROR - INVALID NUMBER AT REAL POSITION 1"),
        (DIPOLE + "FR 0 1 0 0 299.8\nEX 0 1 5 0 1\nEN\n", 3, "FR 0 1 0 0 299.8", "GEOMETRY DATA CARD ERROR"),  # no GE
        (DIPOLE + "GE 0\nQQ 1\nEN\n", 4, "QQ 1", "FAULTY DATA CARD LABEL AFTER GEOMETRY SECTION"),
        ("CM fine\nXX not a comment\nCE\n", 2, "XX not a comment", "INCORRECT LABEL FOR A COMMENT CARD"),
    ],
    ids=["bad number", "missing GE", "unknown control card", "comment label"],
)
def test_a_card_that_stops_the_run_names_its_line(deck, line, card, message):
    with pytest.raises(zavoran.CardError) as caught:
        zavoran.run(deck)
    e = caught.value
    assert (e.line, e.card) == (line, card)
    assert message in e.message
    assert f"deck line {line}" in str(e)
    # The partial result: the listing up to the message.
    assert message in e.result.listing
    assert e.result.status == 1


def test_a_stop_at_the_second_frequency_keeps_the_first():
    deck = DIPOLE + "GE 0\nFR 0 2 0 0 100 -100\nEX 0 1 5 0 1\nXQ\nEN\n"
    with pytest.raises(zavoran.StopError) as caught:
        zavoran.run(deck, threads=2)
    e = caught.value
    assert not isinstance(e, zavoran.CardError)
    assert "IS NOT POSITIVE" in e.message
    assert (e.line, e.card) == (6, "XQ")  # the card read last: the one that started the sweep
    assert list(e.result.frequencies_mhz) == [100.0]
    alone = zavoran.run(DIPOLE + "GE 0\nFR 0 1 0 0 100\nEX 0 1 5 0 1\nXQ\nEN\n", threads=2)
    assert np.array_equal(e.result.input_impedance, alone.input_impedance)
    assert np.array_equal(e.result.current, alone.current)


@pytest.mark.parametrize(
    "call,error,words",
    [
        (lambda: zavoran.run(42), TypeError, "card deck"),
        (lambda: zavoran.run(DIPOLE, threads="2"), TypeError, "threads"),
        (lambda: zavoran.run(DIPOLE, threads=True), TypeError, "threads"),
        (lambda: zavoran.run(DIPOLE, threads=0), ValueError, "1..256"),
        (lambda: zavoran.run(DIPOLE, core=-5), ValueError, "core"),
        (lambda: zavoran.run(DIPOLE, core=2.5), TypeError, "core"),
        (lambda: zavoran.run_file(3), TypeError, "path"),
        (lambda: zavoran.impedance_matrix(DIPOLE, "299.8"), TypeError, "frequency_mhz"),
    ],
)
def test_bad_arguments_raise_before_running(call, error, words):
    with pytest.raises(error, match=words):
        call()


def test_a_missing_file_is_an_os_error():
    with pytest.raises(FileNotFoundError):
        zavoran.run_file("/nonexistent/deck")
