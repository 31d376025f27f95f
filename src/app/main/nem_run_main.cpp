// nem-run: plays a game directory on the headless platform.
int main() { return 0; }
