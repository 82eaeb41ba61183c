// mirako-script: placeholder.
int main() { return 1; }
