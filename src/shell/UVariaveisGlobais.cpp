#include "shell/UVariaveisGlobais.h"

#include "core/UReport.h"

TEmpresa Empresa;
QString IdOperadorLogado;
QString NomeOperadorLogado;
int IdPessoaOperador = 0;
QString NomePessoaOperador;
ISatAtual *SatAtual = nullptr;
ITefAtual *TefAtual = nullptr;
std::function<std::unique_ptr<ISatAtual>(TConexao &)> FabricaSat;
std::function<std::unique_ptr<ITefAtual>(TConexao &)> FabricaTef;
bool MultiplosEstoques = false;
bool VendaDiretaAtiva = false;
QString TipoContaAtual = QStringLiteral("C");
bool ContasBaixadasAtual = false;
QString TipoMovimentoAtual = QStringLiteral("E");
bool ServicosSaida = false;

TReportEmpresa EmpresaDoRelatorio()
{
    TReportEmpresa r;
    r.RazaoSocial = Empresa.RazaoSocial;
    r.Logradouro = Empresa.Logradouro;
    r.Numero = Empresa.Numero;
    r.Bairro = Empresa.Bairro;
    r.Cidade = Empresa.Cidade;
    r.UF = Empresa.UF;
    r.Tel = Empresa.Tel;
    r.Email = Empresa.Email;
    return r;
}
