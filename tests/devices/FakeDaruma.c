/* A stand-in for the printer maker's library, built by the tests and loaded by its path. Each
 * export answers from the scenario file named by KELMORA_DARUMA_CENARIO, lines
 * "export=r1,r2,..." (one result per call, the last one repeating; 1 when the export is not
 * listed), and appends what it was called with to the file named by KELMORA_DARUMA_REGISTRO:
 * "carregada" and "liberada" when the library is loaded and released, then one line per call,
 * the export's name and its text argument in hexadecimal. Built with FAKE_DARUMA_SEM_GAVETA it
 * lacks the drawer export. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int fake_chamadas[8];

static void fake_registrar(const char *linha, const char *texto)
{
    const char *caminho = getenv("KELMORA_DARUMA_REGISTRO");
    if (!caminho || !*caminho) {
        return;
    }
    FILE *f = fopen(caminho, "a");
    if (!f) {
        return;
    }
    fputs(linha, f);
    if (texto) {
        fputc(' ', f);
        for (const unsigned char *p = (const unsigned char *)texto; *p; ++p) {
            fprintf(f, "%02x", *p);
        }
    }
    fputc('\n', f);
    fclose(f);
}

static int fake_resultado(const char *nome, int indice)
{
    const int chamada = fake_chamadas[indice]++;
    const char *caminho = getenv("KELMORA_DARUMA_CENARIO");
    FILE *f = caminho && *caminho ? fopen(caminho, "r") : NULL;
    int resultado = 1;
    if (!f) {
        return resultado;
    }
    char linha[1024];
    const size_t n = strlen(nome);
    while (fgets(linha, sizeof linha, f)) {
        if (strncmp(linha, nome, n) != 0 || linha[n] != '=') {
            continue;
        }
        char *p = linha + n + 1;
        for (int i = 0;; ++i) {
            char *fim = NULL;
            const long v = strtol(p, &fim, 10);
            if (fim == p) {
                break;
            }
            resultado = (int)v;
            if (i == chamada || *fim != ',') {
                break;
            }
            p = fim + 1;
        }
        break;
    }
    fclose(f);
    return resultado;
}

__attribute__((constructor)) static void fake_carregada(void)
{
    fake_registrar("carregada", NULL);
}

__attribute__((destructor)) static void fake_liberada(void)
{
    fake_registrar("liberada", NULL);
}

int iLeituraX_ECF_Daruma(void)
{
    return 1;
}

int eBuscarPortaVelocidade_DUAL_DarumaFramework(void)
{
    fake_registrar("eBuscarPortaVelocidade_DUAL_DarumaFramework", NULL);
    return fake_resultado("eBuscarPortaVelocidade_DUAL_DarumaFramework", 0);
}

int iImprimirTexto_DUAL_DarumaFramework(const char *texto, int tamanho)
{
    char nome[96];
    snprintf(nome, sizeof nome, "iImprimirTexto_DUAL_DarumaFramework %d", tamanho);
    fake_registrar(nome, texto ? texto : "");
    return fake_resultado("iImprimirTexto_DUAL_DarumaFramework", 1);
}

int iEnviarBMP_DUAL_DarumaFramework(const char *arquivo)
{
    fake_registrar("iEnviarBMP_DUAL_DarumaFramework", arquivo ? arquivo : "");
    return fake_resultado("iEnviarBMP_DUAL_DarumaFramework", 2);
}

#ifndef FAKE_DARUMA_SEM_GAVETA
int iAcionarGaveta_DUAL_DarumaFramework(void)
{
    fake_registrar("iAcionarGaveta_DUAL_DarumaFramework", NULL);
    return fake_resultado("iAcionarGaveta_DUAL_DarumaFramework", 3);
}
#endif
