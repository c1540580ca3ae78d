// The program's grid: a table view over a model with zebra rows (the odd records in CorZebrado)
// and the whole text of long (memo) fields in their cells.
#pragma once

#include <QColor>
#include <QTableView>
#include <functional>
#include <optional>

class TObjLstModel;

// A row's own look, over the zebra: a background (when valid) and a struck-out font.
struct TEstiloLinha
{
    QColor Fundo;
    bool Riscado = false;
};

class TDBGridEx : public QTableView
{
    Q_OBJECT
public:
    explicit TDBGridEx(QWidget *parent = nullptr);

    QColor CorZebrado() const { return FCorZebrado; }
    void SetCorZebrado(const QColor &color);
    // The screen's look of a row (by model row); none keeps the zebra.
    std::function<std::optional<TEstiloLinha>(int aLinha)> EstiloLinha;

private:
    QColor FCorZebrado;
};

// Binds a view to an owning list's grid mirror and its data source, hides the hidden columns
// and sizes the others by their width in characters.
void ApplyLayout(QTableView *aView, const TObjLstModel *aModel);
