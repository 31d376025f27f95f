// The desktop program: takes no arguments; its game directory is the folder of the program file.
int main() { return 0; }
