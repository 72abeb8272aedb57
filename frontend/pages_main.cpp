// tarnell-pages, the front end on a headless canvas.
int main() { return 0; }
