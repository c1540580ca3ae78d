// The counter's cash functions without widgets: which entries of the ADM menu the workstation
// offers, the refusals before a register's closing, and the OK of the supply and expense dialogs
// (the checks in their order, the posting through the register controller, the remembered
// choice and the commit). The dialogs pass what they show and focus the control the answer names.
#pragma once

#include "core/Currency.h"

#include <QString>
#include <functional>

class TConexao;
class TControleCaixa;

namespace CaixaBalcao {

// The ADM button, the six register entries and "Reimprimir Venda".
struct TVisibilidadeADM
{
    bool Botao = false;
    bool Caixa = false;
    bool Reimprimir = false;
};
TVisibilidadeADM VisibilidadeADM(bool controleDoCaixa, bool nfce, bool sat);

// "Fechamento de Caixa": the error that refuses it before the question, empty when it may be
// asked. The register closed, or the last one open while counter sales are still open.
QString RecusaFechamento(TControleCaixa &controle, int caixa);

// The postings of the dialogs; an empty member posts through the register controller. Tests
// install their own and get the previous ones back.
struct TLancamentosCaixa
{
    std::function<bool(const QString &FormaPG, Currency Valor, int CaixaOrigem, int CaixaDestino, int Operador,
                       const QString &Login, const QString &DescricaoPG)>
        Suprimento;
    std::function<bool(const QString &ContasCaixa, const QString &FormaPG, Currency Valor, const QString &Descricao,
                       int CaixaOrigem, int Operador, const QString &Login, const QString &DescricaoPG)>
        Despesa;
};
TLancamentosCaixa SetLancamentosCaixa(TLancamentosCaixa lancamentos);

enum class TFocoCaixa { Nenhum, Valor, Forma, Descricao };

struct TRespostaCaixa
{
    // The dialog closes (after the posting call, whether it posted or not).
    bool Fechar = false;
    // The controller posted and the connection was committed.
    bool Lancado = false;
    TFocoCaixa Foco = TFocoCaixa::Nenhum;
};

struct TPedidoSuprimento
{
    QString Item;  // the chosen payment type ("[01]  DINHEIRO"), empty when none
    QString Valor; // the amount box's text
    int Caixa = 0; // the workstation's register, which receives the money
    int Operador = 0;
    QString Login;
};

struct TPedidoDespesa
{
    QString Conta; // the chosen expense account ("[2.01]  ALUGUEL"), empty when none
    QString Item;  // the chosen payment type
    QString Descricao;
    QString Valor;
    int Caixa = 0; // the workstation's register, which pays
    int Operador = 0;
    QString Login;
};

// Each refusal is a box titled `caption`. A failure is rolled back and raised as
// "TfrmSangria.BtnOkClick\r" + its message; a posting the controller refuses is rolled back too,
// so that no other screen's commit keeps a part of it.
TRespostaCaixa ConfirmarSuprimento(TConexao &conexao, const TPedidoSuprimento &pedido, const QString &caption);
// `limite` receives what the chosen payment type holds in the register (computed first).
TRespostaCaixa ConfirmarDespesa(TConexao &conexao, const TPedidoDespesa &pedido, const QString &caption,
                                Currency &limite);

} // namespace CaixaBalcao
