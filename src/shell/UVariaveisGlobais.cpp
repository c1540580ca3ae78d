#include "shell/UVariaveisGlobais.h"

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
bool ServicoSaida = false;
int ProximoItem = 1;
int IdItemAtual = 1;
bool NaturezaTransferencia = false;
