#include "shell/UVariaveisGlobais.h"

TEmpresa Empresa;
QString IdOperadorLogado;
QString NomeOperadorLogado;
int IdPessoaOperador = 0;
QString NomePessoaOperador;
QObject *SatAtual = nullptr;
QObject *TefAtual = nullptr;
bool MultiplosEstoques = false;
bool VendaDiretaAtiva = false;
QString TipoContaAtual = QStringLiteral("C");
bool ContasBaixadasAtual = false;
QString TipoMovimentoAtual = QStringLiteral("E");
bool ServicosSaida = false;
