// The pay slip of a month: the employees, and per employee the lines taken from the payables
// owed to that person and due in the month, padded to ten, with the three totals. Only reads.
// No widgets.
#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>

class TConexao;

struct TLinhaContraCheque
{
    int codigo = 0; // 0 on a padding line
    QString descricao;
    Currency valor;
    int tipo = 0; // 0 earnings, any other value a deduction
    QString nomeTipo;
};

struct TFuncionarioContraCheque
{
    qint64 idPessoa = 0;
    QString razaoSocial;
    QDate dtAdmissao;
    QString profissao;
};

struct TContraCheque
{
    TFuncionarioContraCheque Funcionario;
    QList<TLinhaContraCheque> Linhas;
    Currency TotalVencimentos;
    Currency TotalDescontos;
    Currency ValorLiquido;
};

// A slip has at least this many lines.
constexpr int ContraCheque_MinLinhas = 10;

// The twelve reference months offered (their first days): six before `hoje`'s month to five after.
QList<QDate> MesesContraCheque(const QDate &hoje);

// The employees (`tpFuncionario` "S"), all of them for 0, ordered by key. Raises Exception.
QList<TFuncionarioContraCheque> LerFuncionariosContraCheque(TConexao &conexao, qint64 idFuncionario);

// The slip of `funcionario` for the month of `mes`: the payables ("D") of that person due from its
// first to its last day, both included, except the remainder instalments ("RST:" in the history).
// Raises Exception "Erro ao Adicionar Receitas e Despesas" with the cause on the next line.
TContraCheque MontarContraCheque(TConexao &conexao, const TFuncionarioContraCheque &funcionario, const QDate &mes);

// The totals of `slip.Linhas` set on it.
void TotalizarContraCheque(TContraCheque &slip);

// The company's address line on the slip.
QString EnderecoContraCheque(const QString &logradouro, const QString &numero, const QString &bairro,
                             const QString &cep);
