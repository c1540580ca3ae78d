// The movement history of one product, day by day over a period: what came into stock, what
// went out and what was sold, the balance at the end of each day and the documents behind the
// quantities, as the fixed-width lines of the history's tree. No widgets: the screen
// (ui/UfrmMovimentacaoProduto) draws the lines this builds.
#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

class TConexao;

enum TTipoDetalhe { tdEntrada, tdSaida, tdVenda };
enum TSubtipoDetalhe { stAjuste, stAvaria, stNota, sdTransferencia, sdVenda };

// One document line of a day.
class TDetalhe
{
public:
    TTipoDetalhe Tipo = tdEntrada;
    TSubtipoDetalhe Subtipo = stAjuste;
    QString ID;     // the movement's or the sale's key
    QString Pessoa; // the person's key padded with blanks to 5, "-", the name
    Currency Qtde;
};

// Owning list: Add returns the index; GetObject and SetObject read and replace by index.
template <class T> class TListaPropria
{
public:
    int Add(std::unique_ptr<T> item)
    {
        m_itens.push_back(std::move(item));
        return int(m_itens.size()) - 1;
    }
    T *GetObject(int indice) const { return m_itens.at(size_t(indice)).get(); }
    void SetObject(int indice, std::unique_ptr<T> item) { m_itens.at(size_t(indice)) = std::move(item); }
    int Count() const { return int(m_itens.size()); }
    void Clear() { m_itens.clear(); }

private:
    std::vector<std::unique_ptr<T>> m_itens;
};

class TListaDetalhe : public TListaPropria<TDetalhe>
{
};

// One day of the period.
class TMestre
{
public:
    QDate DtMovimentacao;
    Currency Entradas;
    Currency Saidas;
    Currency Vendas;
    TListaDetalhe Detalhes;
};

class TListaMestre : public TListaPropria<TMestre>
{
public:
    // The first day entry of that day, or nullptr.
    TMestre *Find(const QDate &dia) const;
};

// The movement types shown ("Ajuste", "Avaria", "Nota", "Transferencia"); none ticked shows
// every type, production included.
struct TTiposMovimentacao
{
    bool Ajuste = true;
    bool Avaria = true;
    bool Nota = true;
    bool Transferencia = true;
    QStringList Codigos() const;
};

// A line of the tree and the lines under it.
struct TNoMovimentacao
{
    QString Texto;
    QList<TNoMovimentacao> Filhos;
};

class TMovimentacaoProduto
{
public:
    // Reads ESTOQUE/CALCULAR_PRODUCAO_PROPRIA ("N" when absent) once.
    explicit TMovimentacaoProduto(TConexao &conexao);

    QString CalProdPro;
    QString Manufatura; // of the chosen product: "T", "P" or "K"
    qint64 IdProduto = 0;
    QDate Inicio;
    QDate Fim;
    TTiposMovimentacao Tipos;
    TListaMestre lstDatas;

    // The day entries of the period (none when the end is before the start) with the movements,
    // then the sales, of the product.
    void CarregarDados();
    void CarregarMovimentacoes();
    void CarregarVendas();
    // The product's stock balance at the end of `dia` (the type filter does not apply).
    Currency SaldoAnterior(const QDate &dia);
    // The header, the opening balance and one line per day with its documents under
    // "ENTRADAS", "SAIDAS" and "VENDAS".
    QList<TNoMovimentacao> MontarArvore();

    // "1.234,50": thousands separators and two decimals.
    static QString Numero(const Currency &valor);

private:
    bool Controlado() const;
    void Adicionar(const QDate &dia, std::unique_ptr<TDetalhe> detalhe);
    TConexao &m_conexao;
};
