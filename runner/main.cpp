// Program entry of the runner: everything else starts in loading/Runner.
int main(int argc, char** argv) { return 0; }
