// Compiled with contraction allowed, for the check's own test: a * b + c
// must come out as a fused multiply-add, scalar and vector, or the check of
// the plug-in's code could pass by finding nothing it recognises.

float scaledSum (float a, float b, float c)
{
    return a * b + c;
}

void scaledSums (const float* a, const float* b, float* c, int count)
{
    for (int i = 0; i < count; ++i)
        c[i] = a[i] * b[i] + c[i];
}
