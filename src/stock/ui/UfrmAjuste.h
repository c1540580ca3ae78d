// The stock adjustment window: the products counted at a location, each with the difference to
// its recorded stock, computed again from the stock locked and read when saving (what was sold
// since the count does not remain on top of it; the user is told of every figure that moved);
// saving writes the surpluses as one entry and the shortages as one exit (both in one
// transaction) and then shows their packing lists, entry first. With the base both
// it and the losses window stand on: the operator and the date, the item grid, the buttons and
// their keys.
#pragma once

#include "core/Currency.h"
#include "core/UConstantes.h"
#include "shell/ui/UBaseForm.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

class QLineEdit;
class QTableView;
class TConexao;
class TModeloItensEstoque;

class TfrmAjusteBase : public TBaseForm
{
    Q_OBJECT
public:
    void BtnAddClick();
    void BtnEditClick();
    void BtnDeleteClick();
    void BtnCancelClick();
    void BtnOkClick();

    QLineEdit *edtOperador;
    QLineEdit *edtData;
    QTableView *cxGrid1;

protected:
    TfrmAjusteBase(const QString &caption, bool maiusculas);
    void Iniciar(TModeloItensEstoque *modelo);
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

    virtual int Contar() const = 0;
    virtual void Adicionar() = 0;
    virtual void Editar(int linha) = 0;
    virtual void Remover(int linha) = 0;
    // Writes the rows and commits; true when written.
    virtual bool Aplicar() = 0;

    int LinhaAtual() const;
    void Recarregar();
    // Today and now as the movements are dated.
    QDateTime Agora() const;

    TModeloItensEstoque *m_modelo = nullptr;
};

struct TLinhaAjusteEstoque
{
    qint64 Id = 0;
    QString Produto;    // the first 45 characters of the name
    Currency QtdeFinal; // the counted quantity
    Currency Ajuste;    // counted minus recorded (at typing, then at saving)
    Currency ValCompra;
    qint32 IdEstoque = 0;
};

class TfrmAjuste : public TfrmAjusteBase
{
    Q_OBJECT
public:
    TfrmAjuste();

    QList<TLinhaAjusteEstoque> Linhas;

    // The movement of one direction (differences above 0 for the entry, below 0 for the exit),
    // or 0 when no row has one; inside the caller's transaction.
    qint64 GerarEntrada(const QString &uuid);
    qint64 GerarSaida(const QString &uuid);

protected:
    int Contar() const override { return int(Linhas.size()); }
    void Adicionar() override;
    void Editar(int linha) override;
    void Remover(int linha) override { Linhas.removeAt(linha); }
    bool Aplicar() override;

private:
    qint64 Gerar(TModoMov modo, const QString &uuid);
    // Inside the saving transaction: locks the rows' stock, sets each row's difference from the
    // stock read now, and returns the notices of the rows whose stock moved since the count.
    QStringList Recontar(TConexao &conexao);
};
