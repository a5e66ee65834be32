// zav2d: run a deck, write its listing.
int main() { return 0; }
