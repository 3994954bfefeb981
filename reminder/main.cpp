// The reminder program. It has nothing to watch yet and ends at once.
int main()
{
    return 0;
}
