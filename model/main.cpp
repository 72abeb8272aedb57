// Orvane, the succession model program.
int main() { return 0; }
