// Test helper: an executable that carries nothing but its version resource.
int main()
{
    return 0;
}
