// A stand-in for a SAT device maker's library with the standard SAT function set. Each export
// appends its name and arguments ("|"-separated, one line) to the file named by
// KELMORA_FAKE_SAT_REGISTRO and answers the scenario line "<Export>=<reply>" of the file named by
// KELMORA_FAKE_SAT_CENARIO, with "{sessao}" replaced by the session number it was given; no line
// means an empty reply (a device that did not answer).
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Resposta(const std::string &funcao, int sessao)
{
    std::string r;
    const char *arquivo = std::getenv("KELMORA_FAKE_SAT_CENARIO");
    FILE *f = arquivo ? std::fopen(arquivo, "rb") : nullptr;
    if (!f) {
        return r;
    }
    std::string linha;
    int c;
    const std::string chave = funcao + "=";
    while (true) {
        linha.clear();
        while ((c = std::fgetc(f)) != EOF && c != '\n') {
            linha.push_back(char(c));
        }
        if (!linha.empty() && linha.back() == '\r') {
            linha.pop_back();
        }
        if (linha.compare(0, chave.size(), chave) == 0) {
            r = linha.substr(chave.size());
            break;
        }
        if (c == EOF) {
            break;
        }
    }
    std::fclose(f);
    const std::string marca = "{sessao}";
    for (size_t p = r.find(marca); p != std::string::npos; p = r.find(marca)) {
        r.replace(p, marca.size(), std::to_string(sessao));
    }
    return r;
}

void Registrar(const std::string &linha)
{
    const char *arquivo = std::getenv("KELMORA_FAKE_SAT_REGISTRO");
    if (FILE *f = arquivo ? std::fopen(arquivo, "ab") : nullptr) {
        std::fputs((linha + "\n").c_str(), f);
        std::fclose(f);
    }
}

std::string T(const char *s)
{
    return s ? s : "(null)";
}

const char *Responder(const std::string &funcao, int sessao, const std::string &argumentos)
{
    static std::string ultima;
    Registrar(funcao + "|" + std::to_string(sessao) + argumentos);
    ultima = Resposta(funcao, sessao);
    return ultima.c_str();
}

} // namespace

extern "C" {

const char *AtivarSAT(int s, int sub, const char *cod, const char *cnpj, int uf)
{
    return Responder("AtivarSAT", s,
                     "|" + std::to_string(sub) + "|" + T(cod) + "|" + T(cnpj) + "|" + std::to_string(uf));
}
const char *ComunicarCertificadoICPBRASIL(int s, const char *cod, const char *cert)
{
    return Responder("ComunicarCertificadoICPBRASIL", s, "|" + T(cod) + "|" + T(cert));
}
const char *EnviarDadosVenda(int s, const char *cod, const char *dados)
{
    return Responder("EnviarDadosVenda", s, "|" + T(cod) + "|" + T(dados));
}
const char *CancelarUltimaVenda(int s, const char *cod, const char *chave, const char *dados)
{
    return Responder("CancelarUltimaVenda", s, "|" + T(cod) + "|" + T(chave) + "|" + T(dados));
}
const char *ConsultarSAT(int s)
{
    return Responder("ConsultarSAT", s, "");
}
const char *TesteFimAFim(int s, const char *cod, const char *dados)
{
    return Responder("TesteFimAFim", s, "|" + T(cod) + "|" + T(dados));
}
const char *ConsultarStatusOperacional(int s, const char *cod)
{
    return Responder("ConsultarStatusOperacional", s, "|" + T(cod));
}
const char *ConsultarNumeroSessao(int s, const char *cod, int consultada)
{
    return Responder("ConsultarNumeroSessao", s, "|" + T(cod) + "|" + std::to_string(consultada));
}
const char *ConfigurarInterfaceDeRede(int s, const char *cod, const char *dados)
{
    return Responder("ConfigurarInterfaceDeRede", s, "|" + T(cod) + "|" + T(dados));
}
const char *AssociarAssinatura(int s, const char *cod, const char *cnpjs, const char *assinatura)
{
    return Responder("AssociarAssinatura", s, "|" + T(cod) + "|" + T(cnpjs) + "|" + T(assinatura));
}
const char *AtualizarSoftwareSAT(int s, const char *cod)
{
    return Responder("AtualizarSoftwareSAT", s, "|" + T(cod));
}
const char *ExtrairLogs(int s, const char *cod)
{
    return Responder("ExtrairLogs", s, "|" + T(cod));
}
const char *BloquearSAT(int s, const char *cod)
{
    return Responder("BloquearSAT", s, "|" + T(cod));
}
const char *DesbloquearSAT(int s, const char *cod)
{
    return Responder("DesbloquearSAT", s, "|" + T(cod));
}
const char *TrocarCodigoDeAtivacao(int s, const char *cod, int opcao, const char *novo, const char *conf)
{
    return Responder("TrocarCodigoDeAtivacao", s,
                     "|" + T(cod) + "|" + std::to_string(opcao) + "|" + T(novo) + "|" + T(conf));
}
}
