// Tarnell, the menu front end.
int main() { return 0; }
