// Tabulon: keeps the BBS file base in order and publishes it.
int main() { return 0; }
