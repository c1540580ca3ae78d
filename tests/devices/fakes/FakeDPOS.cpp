// A stand-in for the DPOS driver library, loaded by the tests as the real one would be. It does
// what the scenario file named by KELMORA_FAKE_DPOS_CENARIO says (result codes, the control
// number it hands back, the receipt files it writes, its log records) and appends every call
// with its arguments to the file named by KELMORA_FAKE_DPOS_REGISTRO.
//
// Scenario lines "key=value": "retorno.<Export>=<code>[,<code>...]" (one code per call, the last
// repeating; 0 when absent), "controle=<text>", "comprovante.arquivo=<path>",
// "comprovante.texto=<text, \n for a line break>", "ultimo.arquivo=<path>", "ultimo.texto=<text>",
// "log.padrao=<record>", "log.estendido=<record>", "cancelamento.controle=<text>".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

std::map<std::string, std::string> Cenario()
{
    std::map<std::string, std::string> valores;
    const char *arquivo = std::getenv("KELMORA_FAKE_DPOS_CENARIO");
    if (!arquivo) {
        return valores;
    }
    FILE *f = std::fopen(arquivo, "rb");
    if (!f) {
        return valores;
    }
    char linha[4096];
    while (std::fgets(linha, sizeof linha, f)) {
        std::string s(linha);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) {
            s.pop_back();
        }
        const size_t eq = s.find('=');
        if (eq != std::string::npos) {
            valores[s.substr(0, eq)] = s.substr(eq + 1);
        }
    }
    std::fclose(f);
    return valores;
}

std::string Valor(const std::string &chave, const std::string &padrao = std::string())
{
    const auto c = Cenario();
    const auto it = c.find(chave);
    return it == c.end() ? padrao : it->second;
}

void Registrar(const std::string &linha)
{
    const char *arquivo = std::getenv("KELMORA_FAKE_DPOS_REGISTRO");
    if (!arquivo) {
        return;
    }
    if (FILE *f = std::fopen(arquivo, "ab")) {
        std::fputs((linha + "\n").c_str(), f);
        std::fclose(f);
    }
}

void Chamada(const char *nome, std::vector<const char *> argumentos)
{
    std::string linha = nome;
    for (const char *a : argumentos) {
        linha += "|";
        linha += a ? a : "(null)";
    }
    Registrar(linha);
}

// Calls made since the library was loaded, per export: the nth call takes the nth code.
std::map<std::string, int> chamadas;

int Retorno(const char *nome)
{
    const std::string lista = Valor(std::string("retorno.") + nome, "0");
    std::vector<int> codigos;
    size_t inicio = 0;
    while (inicio <= lista.size()) {
        const size_t virgula = lista.find(',', inicio);
        codigos.push_back(std::atoi(lista.substr(inicio, virgula - inicio).c_str()));
        if (virgula == std::string::npos) {
            break;
        }
        inicio = virgula + 1;
    }
    const int n = chamadas[nome]++;
    return codigos[size_t(n) < codigos.size() ? size_t(n) : codigos.size() - 1];
}

std::string Linhas(std::string texto)
{
    std::string out;
    for (size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] == '\\' && i + 1 < texto.size() && texto[i + 1] == 'n') {
            out += "\r\n";
            ++i;
        } else {
            out += texto[i];
        }
    }
    return out;
}

void Escrever(const std::string &chaveArquivo, const std::string &chaveTexto)
{
    const std::string arquivo = Valor(chaveArquivo);
    if (arquivo.empty()) {
        return;
    }
    if (FILE *f = std::fopen(arquivo.c_str(), "wb")) {
        std::fputs(Linhas(Valor(chaveTexto)).c_str(), f);
        std::fclose(f);
    }
}

// Writes the scenario's control number into the program's buffer, at most its six characters.
void Controle(char *buffer)
{
    const std::string c = Valor("controle", "000123");
    std::strncpy(buffer, c.c_str(), 6);
    buffer[c.size() < 6 ? c.size() : 6] = '\0';
}

int Transacao(const char *nome, char *controle)
{
    const int rc = Retorno(nome);
    Controle(controle);
    if (rc == 0) {
        Escrever("comprovante.arquivo", "comprovante.texto");
    }
    return rc;
}

__attribute__((constructor)) void Carregada()
{
    Registrar("carregada");
}

__attribute__((destructor)) void Liberada()
{
    Registrar("liberada");
}

} // namespace

extern "C" {

int InicializaDPOS()
{
    Chamada("InicializaDPOS", {});
    return Retorno("InicializaDPOS");
}

int FinalizaDPOS()
{
    Chamada("FinalizaDPOS", {});
    return Retorno("FinalizaDPOS");
}

int TransacaoCartaoCreditoCompleta(char *valor, char *cupom, char *controle, char *modo, char *parcelas, char *zeros,
                                   char *taxa, char *n, char *vazio)
{
    Chamada("TransacaoCartaoCreditoCompleta", {valor, cupom, controle, modo, parcelas, zeros, taxa, n, vazio});
    return Transacao("TransacaoCartaoCreditoCompleta", controle);
}

int TransacaoCartaoDebitoCompleta(char *valor, char *cupom, char *controle, char *modo, char *parcelas, char *indice,
                                  char *data, char *zeros, char *taxa, char *n, char *vazio)
{
    Chamada("TransacaoCartaoDebitoCompleta",
            {valor, cupom, controle, modo, parcelas, indice, data, zeros, taxa, n, vazio});
    return Transacao("TransacaoCartaoDebitoCompleta", controle);
}

int TransacaoCartaoVoucherCompleta(char *valor, char *cupom, char *controle, char *vazio)
{
    Chamada("TransacaoCartaoVoucherCompleta", {valor, cupom, controle, vazio});
    return Transacao("TransacaoCartaoVoucherCompleta", controle);
}

int ConfirmaCartaoCredito(char *controle)
{
    Chamada("ConfirmaCartaoCredito", {controle});
    return Retorno("ConfirmaCartaoCredito");
}

int ConfirmaCartaoDebito(char *controle)
{
    Chamada("ConfirmaCartaoDebito", {controle});
    return Retorno("ConfirmaCartaoDebito");
}

int ConfirmaCartaoVoucher(char *controle)
{
    Chamada("ConfirmaCartaoVoucher", {controle});
    return Retorno("ConfirmaCartaoVoucher");
}

int TransacaoCancelamentoPagamento(char *buffer)
{
    Chamada("TransacaoCancelamentoPagamento", {buffer});
    return Retorno("TransacaoCancelamentoPagamento");
}

int ConfirmaCartao(char *buffer)
{
    Chamada("ConfirmaCartao", {buffer});
    const std::string c = Valor("cancelamento.controle");
    if (!c.empty()) {
        std::strncpy(buffer, c.c_str(), 99);
        buffer[c.size() < 99 ? c.size() : 99] = '\0';
    }
    const int rc = Retorno("ConfirmaCartao");
    if (rc == 0) {
        Escrever("comprovante.arquivo", "comprovante.texto");
    }
    return rc;
}

int TransacaoConsultaParcelas(char *controle)
{
    Chamada("TransacaoConsultaParcelas", {controle});
    return Retorno("TransacaoConsultaParcelas");
}

int TransacaoResumoVendas(char *controle)
{
    Chamada("TransacaoResumoVendas", {controle});
    return Retorno("TransacaoResumoVendas");
}

int TransacaoReimpressaoCupom()
{
    Chamada("TransacaoReimpressaoCupom", {});
    const int rc = Retorno("TransacaoReimpressaoCupom");
    if (rc == 0) {
        Escrever("ultimo.arquivo", "ultimo.texto");
    }
    return rc;
}

int FinalizaTransacao()
{
    Chamada("FinalizaTransacao", {});
    return Retorno("FinalizaTransacao");
}

int ObtemLogUltimaTransacao(char *buffer)
{
    Chamada("ObtemLogUltimaTransacao", {buffer});
    const std::string registro = Valor(std::strcmp(buffer, "LOGESTENDIDO") == 0 ? "log.estendido" : "log.padrao");
    std::strncpy(buffer, registro.c_str(), 266);
    buffer[registro.size() < 266 ? registro.size() : 266] = '\0';
    return Retorno("ObtemLogUltimaTransacao");
}

int IdentificacaoAutomacaoComercial(char *nome, char *versao, char *um)
{
    Chamada("IdentificacaoAutomacaoComercial", {nome, versao, um});
    return Retorno("IdentificacaoAutomacaoComercial");
}

int TransacaoResgatePremio(char *cupom, char *controle)
{
    Chamada("TransacaoResgatePremio", {cupom, controle});
    return Retorno("TransacaoResgatePremio");
}

// Looked up by the client and never called.
int TransacaoCheque()
{
    return 11;
}
int TransacaoCartaoCredito()
{
    return 11;
}
int TransacaoCartaoDebito()
{
    return 11;
}
int TransacaoCartaoVoucher()
{
    return 11;
}
int TransacaoPreAutorizacaoCartaoCredito()
{
    return 11;
}
int TransacaoManualPOSCompleta()
{
    return 11;
}

} // extern "C"
