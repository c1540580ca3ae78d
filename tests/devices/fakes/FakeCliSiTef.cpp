// A stand-in for the CliSiTef client library, loaded by the tests as the real one would be. It
// plays the dialogue the scenario file named by KELMORA_FAKE_CLISITEF_CENARIO describes and
// appends every call, and every answer the application gives, to the file named by
// KELMORA_FAKE_CLISITEF_REGISTRO.
//
// Scenario lines: "configura=<code>", "pinpad=<0|1>", then one block per transaction, in the
// order the application starts them:
//   transacao
//   inicia=<code>                     (10000: the dialogue begins)
//   cmd=<command>|<field type>|<min>|<max>|<repetitions>|<text, \n for a line break>
//   fim=<code>                        (what the last call returns; -2 when interrupted)
// A command with repetitions > 1 is given again while the application goes on with 0.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Comando
{
    int comando = 0;
    long tipo = 0;
    short minimo = 0;
    short maximo = 0;
    int repeticoes = 1;
    std::string texto;
};

struct Transacao
{
    int inicia = 10000;
    int fim = 0;
    std::vector<Comando> comandos;
};

struct Cenario
{
    int configura = 0;
    int pinpad = 0;
    std::vector<Transacao> transacoes;
};

std::string Desescapar(const std::string &s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

Cenario Ler()
{
    Cenario c;
    const char *arquivo = std::getenv("KELMORA_FAKE_CLISITEF_CENARIO");
    FILE *f = arquivo ? std::fopen(arquivo, "rb") : nullptr;
    if (!f) {
        return c;
    }
    char linha[8192];
    while (std::fgets(linha, sizeof linha, f)) {
        std::string s(linha);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) {
            s.pop_back();
        }
        if (s == "transacao") {
            c.transacoes.emplace_back();
        } else if (s.rfind("configura=", 0) == 0) {
            c.configura = std::atoi(s.c_str() + 10);
        } else if (s.rfind("pinpad=", 0) == 0) {
            c.pinpad = std::atoi(s.c_str() + 7);
        } else if (s.rfind("inicia=", 0) == 0 && !c.transacoes.empty()) {
            c.transacoes.back().inicia = std::atoi(s.c_str() + 7);
        } else if (s.rfind("fim=", 0) == 0 && !c.transacoes.empty()) {
            c.transacoes.back().fim = std::atoi(s.c_str() + 4);
        } else if (s.rfind("cmd=", 0) == 0 && !c.transacoes.empty()) {
            std::vector<std::string> partes;
            size_t inicio = 4;
            for (int i = 0; i < 5; ++i) {
                const size_t barra = s.find('|', inicio);
                partes.push_back(s.substr(inicio, barra - inicio));
                inicio = barra == std::string::npos ? s.size() : barra + 1;
            }
            Comando cmd;
            cmd.comando = std::atoi(partes[0].c_str());
            cmd.tipo = std::atol(partes[1].c_str());
            cmd.minimo = short(std::atoi(partes[2].c_str()));
            cmd.maximo = short(std::atoi(partes[3].c_str()));
            cmd.repeticoes = std::atoi(partes[4].c_str());
            cmd.texto = Desescapar(s.substr(inicio));
            c.transacoes.back().comandos.push_back(cmd);
        }
    }
    std::fclose(f);
    return c;
}

void Registrar(const std::string &linha)
{
    const char *arquivo = std::getenv("KELMORA_FAKE_CLISITEF_REGISTRO");
    if (!arquivo) {
        return;
    }
    if (FILE *f = std::fopen(arquivo, "ab")) {
        std::fputs((linha + "\n").c_str(), f);
        std::fclose(f);
    }
}

std::string T(const char *s)
{
    return s ? s : "(null)";
}

bool EsperaResposta(int comando)
{
    return comando == 20 || comando == 21 || comando == 29 || comando == 30 || comando == 31 || comando == 34 ||
           comando == 35 || comando == 41;
}

// The dialogue in progress.
Cenario cenario;
int proximaTransacao = 0;
Transacao *atual = nullptr;
size_t passo = 0;  // index of the next command
int repetidas = 0; // times the current command was given
const Comando *ultimo = nullptr;

} // namespace

extern "C" {

int ConfiguraIntSiTefInterativoEx(const char *ip, const char *loja, const char *terminal, short reservado,
                                  const char *parametros)
{
    cenario = Ler();
    proximaTransacao = 0;
    Registrar("Configura|" + T(ip) + "|" + T(loja) + "|" + T(terminal) + "|" + std::to_string(reservado) + "|" +
              T(parametros));
    return cenario.configura;
}

int IniciaFuncaoSiTefInterativo(int funcao, const char *valor, const char *cupom, const char *data, const char *hora,
                                const char *operador, const char *parametros)
{
    Registrar("Inicia|" + std::to_string(funcao) + "|" + T(valor) + "|" + T(cupom) + "|" + T(data) + "|" + T(hora) +
              "|" + T(operador) + "|" + T(parametros));
    if (proximaTransacao >= int(cenario.transacoes.size())) {
        atual = nullptr;
        return -12;
    }
    atual = &cenario.transacoes[size_t(proximaTransacao++)];
    passo = 0;
    repetidas = 0;
    ultimo = nullptr;
    return atual->inicia;
}

int ContinuaFuncaoSiTefInterativo(int *comando, long *tipoCampo, short *minimo, short *maximo, char *buffer,
                                  int tamanho, int continua)
{
    if (!atual) {
        return -12;
    }
    if (ultimo && EsperaResposta(ultimo->comando)) {
        Registrar("Resposta|" + std::to_string(ultimo->comando) + "|" + std::to_string(ultimo->tipo) + "|" +
                  std::to_string(continua) + "|" + std::string(buffer));
    } else if (continua != 0) {
        Registrar("Continua|" + std::to_string(continua));
    }
    if (continua == -1) {
        atual = nullptr;
        return -2;
    }
    // The command given again while it has repetitions left and the application goes on.
    if (ultimo && continua == 0 && repetidas < ultimo->repeticoes) {
        ++repetidas;
    } else {
        if (passo >= atual->comandos.size()) {
            const int fim = atual->fim;
            atual = nullptr;
            *comando = 0;
            return fim;
        }
        ultimo = &atual->comandos[passo++];
        repetidas = 1;
    }
    *comando = ultimo->comando;
    *tipoCampo = ultimo->tipo;
    *minimo = ultimo->minimo;
    *maximo = ultimo->maximo;
    std::strncpy(buffer, ultimo->texto.c_str(), size_t(tamanho - 1));
    buffer[tamanho - 1] = '\0';
    return 10000;
}

void FinalizaFuncaoSiTefInterativo(short confirma, const char *cupom, const char *data, const char *hora,
                                   const char *parametros)
{
    Registrar("Finaliza|" + std::to_string(confirma) + "|" + T(cupom) + "|" + T(data) + "|" + T(hora) + "|" +
              T(parametros));
}

int VerificaPresencaPinPad()
{
    return cenario.pinpad;
}

int EscreveMensagemPermanentePinPad(const char *mensagem)
{
    Registrar("PinPad|" + T(mensagem));
    return 0;
}

} // extern "C"
