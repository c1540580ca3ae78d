// What a shop still lacks to issue its first NFC-e, found in one pass: the counter shows the whole
// list at once instead of stopping at the first missing setting, and the settings screen can
// show the same list.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

class TConexao;
struct TEmpresa;

namespace PrerequisitosNFCe {

// Each missing item as one line in Portuguese; empty when nothing is missing: among them every
// folder the chosen emitter demands, by its caption on the settings screen, and the payment types
// "Outros" without a description for the note. `produtos`: the products to be sold (each without
// its NFC-e CFOP is named), at the counter, whose sale is an NFC-e one already. Without it (the
// settings' view) the "Usar NFC-e" switch is one of the items, every active product that is no
// service (a service goes on no NFC-e) is looked at and the count of those without the CFOP given.
QStringList Pendencias(TConexao &conexao, const TEmpresa &empresa,
                       const std::optional<QList<qint64>> &produtos = std::nullopt);
// The one message that lists them; empty when the list is.
QString Mensagem(const QStringList &pendencias);

} // namespace PrerequisitosNFCe
