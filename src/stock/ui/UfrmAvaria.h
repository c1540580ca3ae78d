// The losses window: the products broken, spoiled or missing, each with its quantity, location
// and motive, written as one exit of the loss kind whose packing list is shown after the commit.
#pragma once

#include "stock/ui/UfrmAjuste.h"

struct TLinhaAvaria
{
    qint64 Id = 0;
    QString Produto; // the first 45 characters of the name
    Currency Quantidade;
    Currency ValUn; // the acquisition value when above 0, otherwise the purchase price
    QString Motivo;
    qint32 IdEstoque = 0;
    Currency SubTotal() const;
};

class TfrmAvaria : public TfrmAjusteBase
{
    Q_OBJECT
public:
    TfrmAvaria();

    QList<TLinhaAvaria> Linhas;

    // The loss movement (written also without rows) inside the caller's transaction.
    qint64 GerarAvaria(const QString &uuid);

protected:
    int Contar() const override { return int(Linhas.size()); }
    void Adicionar() override;
    void Editar(int linha) override;
    void Remover(int linha) override { Linhas.removeAt(linha); }
    bool Aplicar() override;
};
